#pragma once

#include "response/GraphSelection.h"

// The pages of the page area, numbered as the main window has always
// numbered them (4 is not used); the graph draws the view of each.
using Page = GraphPage;

// What the operator has chosen on the channel matrix. Panels and dialogs read
// it; the main window changes it on cell clicks, and the link-group update
// replaces the selected output by the lead output of its group.
// The channels (selected output, picked output, selected input) are those
// the graph draws.
struct Selection : GraphSelection {
    Page activePage = Page::Crossover;
};
