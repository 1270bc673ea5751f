#include "BandScrollBar.h"

#include "BarInput.h"

#include <QStyleOptionSlider>

BandScrollBar::BandScrollBar(int maximum, QWidget *parent)
    : QScrollBar(Qt::Vertical, parent)
{
    setRange(0, maximum);
    setSingleStep(1);
    setPageStep(1);
    // The value follows the thumb only when it is released.
    setTracking(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    connect(this, &QAbstractSlider::actionTriggered, this, &BandScrollBar::onAction);
    connect(this, &QAbstractSlider::sliderReleased, this, &BandScrollBar::onReleased);
    BarInput::apply(this);
}

QRect BandScrollBar::partRect(QStyle::SubControl part) const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_ScrollBar, &option, part, this);
}

void BandScrollBar::onAction(int action)
{
    switch (action) {
    case SliderSingleStepAdd:
    case SliderSingleStepSub:
        // The position is already moved (and held in range); show it before
        // the handler runs, which may wait for the device.
        setValue(sliderPosition());
        emit acted(value());
        break;
    case SliderMove:
        // The thumb being dragged: it moves, nothing else.
        break;
    default:
        // Page steps, to the top or bottom: stay where it was.
        setSliderPosition(value());
        break;
    }
}

void BandScrollBar::onReleased()
{
    setValue(sliderPosition());
    emit acted(value());
}
