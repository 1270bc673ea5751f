#pragma once

#include <QStringList>
#include <QWidget>

class PanelContext;

// One of the seven editing panels of the page area. The main window creates
// each once, as a hidden child of the page area, shows the one of the chosen
// page, sets its titles and asks it to refresh from the program image.
class EditorPanel : public QWidget {
    Q_OBJECT

public:
    enum class Kind { InputPeq, Gain, OutputPeq, Crossover, MasterDelay, OutputDelay, Limiter };

    EditorPanel(Kind kind, PanelContext &context, QWidget *pageArea)
        : QWidget(pageArea), m_kind(kind), m_context(context)
    {
    }

    Kind kind() const { return m_kind; }

    // Reads the program image and the selection and updates every control.
    // `channel`: the output 0 .. 5 for the output panels; for the gain panel
    // 0 .. 5 an output, 6 IN-1, 7 IN-2; ignored by the input panels and the
    // crossover panel, which use the selection.
    virtual void refresh(int channel) = 0;

    // The panel's title texts (the crossover panel has two).
    virtual void setTitles(const QStringList &titles) = 0;
    virtual QStringList titles() const = 0;

    // The gain panel serves inputs and outputs; the others ignore this.
    virtual void setInputMode(bool input) { Q_UNUSED(input); }
    virtual bool inputMode() const { return false; }

    // The equaliser panels' selected band: InputPeq 1 .. 11, OutputPeq 0 .. 2.
    virtual int selectedBand() const { return -1; }

protected:
    PanelContext &context() const { return m_context; }

private:
    Kind m_kind;
    PanelContext &m_context;
};
