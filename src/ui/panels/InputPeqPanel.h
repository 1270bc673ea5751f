#pragma once

#include "BandEditor.h"
#include "EditorPanel.h"
#include "EqualiserBands.h"

class InputSwitchControls;
class QLabel;

// The equaliser of the selected input: eleven bands, the input's "PEQ ON"
// switch with its lamps, and the input link.
class InputPeqPanel : public EditorPanel
{
    Q_OBJECT

public:
    InputPeqPanel(PanelContext &context, QWidget *pageArea);

    void setTitles(const QStringList &titles) override;
    QStringList titles() const override;
    QStringList pageTitles(Page page, int channel) const override;
    int selectedBand() const override { return m_editor->selectedBand(); }
    BandEditor *bandEditor() const override { return m_editor; }

    BandEditor &editor() const { return *m_editor; }
    InputSwitchControls &switches() const { return *m_switches; }

protected:
    void refreshFromImage(int channel) override;

private:
    void peqSwitched();

    InputBands m_bands;
    QLabel *m_title;
    InputSwitchControls *m_switches;
    BandEditor *m_editor;
};
