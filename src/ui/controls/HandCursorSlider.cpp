/*
 * Gives a QSlider of either orientation the pointing-hand cursor at construction.
 */
#include "ui/controls/HandCursorSlider.h"

HandCursorSlider::HandCursorSlider(Qt::Orientation orientation, QWidget *parent)
    : QSlider(orientation, parent)
{
    setCursor(Qt::PointingHandCursor);
}
