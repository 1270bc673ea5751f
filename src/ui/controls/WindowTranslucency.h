#pragma once

class QWidget;

// Constant translucency of a top-level window (the program list, the
// restore dialog and the custom configuration dialog use 90 % and 95 %).
// Where the window system cannot blend windows the call changes nothing
// visible and does no harm.
class WindowTranslucency
{
public:
    // Alpha 0 ... 255 for an opacity in per cent: percent * 255 / 100,
    // rounded down, with the opacity limited to 0 ... 100 (90 -> 229, 95 -> 242).
    static int alphaForPercent(int percent);

    // Makes the top-level window of widget translucent; returns the alpha
    // applied, or -1 without a widget.
    static int apply(QWidget *widget, int percent);
};
