#pragma once

#include "EditorPanel.h"

class ActionScrollBar;
class FilteredEdit;
class QComboBox;
class QFrame;
class QLabel;
class TypedLengthLimit;

// The high-pass and low-pass filter of the selected output: type and
// cut-off frequency (or Off) of each. Every change is stored, drawn in the
// crossover view of the graph and sent.
//
// Frequency bars, position 0 at the top, range 0 .. 121: the high-pass holds
// step 121 - position (Off at the bottom), the low-pass 122 - position (Off
// at the top). A bar's line step or released thumb acts only when it lands
// on a step the program does not hold for this output, so holding an arrow
// at an end does not resend, while a move on another output always counts.
// A typed frequency is taken whenever its field loses the focus, and is
// always stored, drawn and sent.
class CrossoverPanel : public EditorPanel
{
    Q_OBJECT

public:
    enum Filter { HighPass = 0, LowPass = 1 };

    CrossoverPanel(PanelContext &context, QWidget *pageArea);

    void setTitles(const QStringList &titles) override;
    QStringList titles() const override;
    QStringList pageTitles(Page page, int channel) const override;
    // The crossover shows the selected output, whatever the channel.
    std::optional<int> linkGroupOutput(int channel) const override;

    QComboBox *typeList(Filter f) const { return m_types[f]; }
    FilteredEdit *frequencyEdit(Filter f) const { return m_edits[f]; }
    const TypedLengthLimit &typedLimit(Filter f) const { return *m_limits[f]; }
    ActionScrollBar *frequencyBar(Filter f) const { return m_bars[f]; }

    // The text shown for a stored frequency step of a filter: "Off" or the
    // table entry with its unit ("20.0Hz", "1.00kHz").
    static QString frequencyText(Filter f, int step);

protected:
    void refreshFromImage(int channel) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void typeChosen(Filter f, int type);
    void scrolled(Filter f, int position);
    void commitTyped(Filter f);
    void showFrequency(Filter f, int step);
    int storedStep(Filter f) const;
    void storeStep(Filter f, int step);
    void frequencyChanged(Filter f);
    void drawCrossover();
    void placeSeparator();

    QLabel *m_titles[2];
    QComboBox *m_types[2];
    FilteredEdit *m_edits[2];
    TypedLengthLimit *m_limits[2];
    ActionScrollBar *m_bars[2];
    QFrame *m_separatorRight;
};
