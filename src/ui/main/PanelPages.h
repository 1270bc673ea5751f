#pragma once

#include "ui/panels/EditorPanel.h"

#include "response/GraphSelection.h"

#include <map>

class DialogUnits;
class PanelContext;
class QWidget;

// The page area and its editing panels. A panel is made when its page is
// first shown or when someone asks for it; the panel of the shown page is
// the only one visible.
class PanelPages
{
public:
    PanelPages(QWidget *window, const DialogUnits &units, PanelContext &context);

    // The panel of a kind, made now if it was not yet. `refresh`: a panel
    // made now shows the image as it is.
    EditorPanel *panel(EditorPanel::Kind kind, bool refresh = true);
    // The panel if it has been made, else nullptr.
    EditorPanel *built(EditorPanel::Kind kind) const;
    // The panels made so far, in the order they are refreshed in.
    QList<EditorPanel *> builtPanels() const;

    // Makes the panel of `page` the visible one (not yet refreshed). A gain
    // panel that newly shows takes the page's mode, input or output.
    EditorPanel *show(Page page);
    // Refreshes every panel made so far; the others are refreshed when made.
    void refreshBuilt();

    // The bands the equaliser panels have selected; one not made yet has its
    // first band selected.
    GraphHighlight highlight() const;

private:
    PanelContext &m_context;
    QWidget *m_area = nullptr;
    std::map<EditorPanel::Kind, EditorPanel *> m_panels;
};
