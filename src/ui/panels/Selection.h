#pragma once

// The pages of the page area, numbered as the main window has always
// numbered them (4 is not used).
enum class Page {
    InputDelay = 1,
    InputPeq = 2,
    InputGain = 3,
    OutputDelay = 5,
    Crossover = 6,
    OutputPeq = 7,
    OutputGain = 8,
    Limiter = 9,
};

inline bool isInputPage(Page page)
{
    return page == Page::InputDelay || page == Page::InputPeq || page == Page::InputGain;
}

// What the operator has chosen on the channel matrix. Panels and dialogs read
// it; the main window changes it on cell clicks, and the link-group update
// replaces the selected output by the lead output of its group.
struct Selection {
    Page activePage = Page::Crossover;
    int selectedInput = 0;   // 0 = IN-1, 1 = IN-2
    int selectedOutput = 0;  // output the output panels edit (0 = A .. 5 = F)
    int pickedOutput = 0;    // output whose cell was clicked last: pen, asterisk, Chn Source
};
