#include "ActionScrollBar.h"

#include "BarInput.h"

ActionScrollBar::ActionScrollBar(QWidget *parent)
    : QScrollBar(Qt::Vertical, parent)
{
    setTracking(false);
    setSingleStep(1);
    setPageStep(1);
    setContextMenuPolicy(Qt::NoContextMenu);
    connect(this, &QAbstractSlider::actionTriggered, this, &ActionScrollBar::onAction);
    connect(this, &QAbstractSlider::sliderReleased, this, &ActionScrollBar::onReleased);
    BarInput::apply(this);
}

void ActionScrollBar::onAction(int action)
{
    switch (action) {
    case SliderSingleStepAdd:
    case SliderSingleStepSub:
        // The slider has moved its position already; the value follows
        // when the action returns.
        emit acted(sliderPosition());
        break;
    case SliderMove:
        // While the thumb is held it alone moves; a released thumb has
        // been handled by onReleased().
        if (!isSliderDown())
            setSliderPosition(value());
        break;
    default:
        // Page steps, top and bottom: the position stays.
        setSliderPosition(value());
        break;
    }
}

void ActionScrollBar::onReleased()
{
    setValue(sliderPosition());
    emit acted(value());
}
