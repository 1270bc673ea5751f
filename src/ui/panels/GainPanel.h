#pragma once

#include "EditorPanel.h"

class DisplayEdit;
class HandCursorSlider;
class InputSwitchControls;
class OwnerDrawButton;
class QLabel;

// Level of an input or an output, with the output's polarity or the
// input's "PEQ ON" and link switches. One panel serves both gain pages:
// in input mode it shows the input track bar, "PEQ ON" with its lamp and
// the link box; in output mode the output track bar, "Phase" with "Normal"
// and "Inverse", and no lamp.
//
// Track bars run from 0 (top, +12.0 dB) to 204 (bottom, -90.0 dB); the gain
// code of a position is 205 - position. Every notification of a bar whose
// position differs from the stored code stores and sends the code; a loaded
// code 0 ("Off") leaves the bar at its bottom end with " Off " shown.
class GainPanel : public EditorPanel
{
    Q_OBJECT

public:
    GainPanel(PanelContext &context, QWidget *pageArea);

    void setTitles(const QStringList &titles) override;
    QStringList titles() const override;
    QStringList pageTitles(Page page, int channel) const override;
    int selectedChannel() const override;
    std::optional<int> linkGroupOutput(int channel) const override;
    void setInputMode(bool input) override;
    bool inputMode() const override { return m_inputMode; }

    HandCursorSlider *outputSlider() const { return m_sliders[0]; }
    HandCursorSlider *inputSlider() const { return m_sliders[1]; }
    DisplayEdit *levelReadout() const { return m_readout; }
    OwnerDrawButton *normalButton() const { return m_normal; }
    OwnerDrawButton *inverseButton() const { return m_inverse; }
    InputSwitchControls &switches() const { return *m_switches; }

    // The read-out of a stored gain code: " Off " for 0, else "%4.1f" dB.
    static QString levelText(int code);

protected:
    void refreshFromImage(int channel) override;
    void showEvent(QShowEvent *event) override;

private:
    void levelScrolled(bool input);
    void polarityClicked(bool inverse);
    void placeScale();

    QLabel *m_title;
    HandCursorSlider *m_sliders[2];
    QList<QLabel *> m_scale;
    QLabel *m_levelLabel;
    DisplayEdit *m_readout;
    QLabel *m_phaseLabel;
    OwnerDrawButton *m_normal;
    OwnerDrawButton *m_inverse;
    InputSwitchControls *m_switches;
    bool m_inputMode = false;
};
