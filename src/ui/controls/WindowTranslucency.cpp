#include "ui/controls/WindowTranslucency.h"

#include <QWidget>

int WindowTranslucency::alphaForPercent(int percent)
{
    const int p = qBound(0, percent, 100);
    return p * 255 / 100;
}

int WindowTranslucency::apply(QWidget *widget, int percent)
{
    if (!widget)
        return -1;
    const int alpha = alphaForPercent(percent);
    // Kept by the widget and applied when its native window exists; a window
    // system without compositing ignores it.
    widget->window()->setWindowOpacity(alpha / 255.0);
    return alpha;
}
