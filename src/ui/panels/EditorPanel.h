#pragma once

#include "Selection.h"

#include <QStringList>
#include <QWidget>

#include <optional>

class BandEditor;
class DialogUnits;
class PanelContext;

// One of the seven editing panels of the page area. The main window creates
// each once (createPanel()), as a hidden child of the page area, shows the
// one of the chosen page, sets its titles (pageTitles()) and asks it to
// refresh from the program image (refreshSelected()). Each panel places its
// own controls from its layout, in dialog units; by default it covers the
// page area.
class EditorPanel : public QWidget
{
    Q_OBJECT

public:
    enum class Kind { InputPeq, Gain, OutputPeq, Crossover, MasterDelay, OutputDelay, Limiter };

    EditorPanel(Kind kind, PanelContext &context, QWidget *pageArea);

    Kind kind() const { return m_kind; }

    // Reads the program image and the selection and updates every control.
    // `channel`: the output 0 .. 5 for the output panels; for the gain panel
    // 0 .. 5 an output, 6 IN-1, 7 IN-2; ignored by the input panels and the
    // crossover panel, which use the selection.
    //
    // For an output the link-group display is updated first, which makes
    // the lead output of the channel's group the selected output: the
    // output panels always show and edit the lead output. The crossover
    // panel does this for the selected output.
    void refresh(int channel);
    // refresh() for the channel the selection gives this panel.
    void refreshSelected() { refresh(selectedChannel()); }

    // The channel refresh() takes for the current selection: the picked
    // output for the output panels, -1 for those that read the selection.
    virtual int selectedChannel() const { return -1; }

    // The titles of one of this panel's pages for a channel: the input
    // 0 .. 1 on an input page, the output 0 .. 5 on an output page.
    virtual QStringList pageTitles(Page page, int channel) const = 0;

    // The panel's title texts (the crossover panel has two).
    virtual void setTitles(const QStringList &titles) = 0;
    virtual QStringList titles() const = 0;

    // The gain panel serves inputs and outputs; the others ignore this.
    virtual void setInputMode(bool input) { Q_UNUSED(input); }
    virtual bool inputMode() const { return false; }

    // The equaliser panels' selected band, counted from 0 (input 0 .. 10,
    // output 0 .. 2), as the graph highlights it; -1 for the other panels.
    virtual int selectedBand() const { return -1; }
    // The equaliser panels' band editor (the graph's handles edit through
    // it); nullptr for the other panels.
    virtual BandEditor *bandEditor() const { return nullptr; }

    // The output whose link group refresh(channel) settles first (which
    // makes the group's lead the selected output), or none when the refresh
    // addresses no output. The value is kept to 0 .. 5.
    virtual std::optional<int> linkGroupOutput(int channel) const
    {
        Q_UNUSED(channel);
        return std::nullopt;
    }

    // Whether the panel shows something of the source that feeds an output,
    // so that a new source needs a refresh.
    virtual bool followsSource() const { return false; }

protected:
    // What refresh() does after the link-group update.
    virtual void refreshFromImage(int channel) = 0;

    PanelContext &context() const { return m_context; }
    // The dialog units of the panels' layouts (those of the main window).
    static const DialogUnits &units();
    // The panel's own size in dialog units, placed at the page area's corner.
    void setLayoutSize(int width, int height);

private:
    Kind m_kind;
    PanelContext &m_context;
};
