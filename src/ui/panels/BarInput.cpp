#include "BarInput.h"

#include <QAbstractSlider>
#include <QWheelEvent>

namespace {

constexpr int Notch = 120; // one wheel notch in eighths of a degree

} // namespace

void BarInput::apply(QAbstractSlider *bar, QWidget *focusOwner)
{
    // A click takes the focus, the Tab key keeps what it had, the wheel
    // takes none.
    const int tab = bar->focusPolicy() & Qt::TabFocus;
    bar->setFocusPolicy(Qt::FocusPolicy(tab | Qt::ClickFocus));
    if (focusOwner)
        bar->setFocusProxy(focusOwner);
    bar->installEventFilter(new BarInput(bar));
}

BarInput::BarInput(QAbstractSlider *bar)
    : QObject(bar)
    , m_bar(bar)
{ }

bool BarInput::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_bar || event->type() != QEvent::Wheel)
        return false;
    auto *wheel = static_cast<QWheelEvent *>(event);
    wheel->accept();
    turned(wheel);
    return true;
}

void BarInput::turned(const QWheelEvent *event)
{
    if (!m_bar->isEnabled() || m_bar->isSliderDown()) {
        m_turned = 0;
        return;
    }
    const QPoint angle = event->angleDelta();
    const int delta = angle.y() != 0 ? angle.y() : angle.x();
    if ((delta > 0 && m_turned < 0) || (delta < 0 && m_turned > 0))
        m_turned = 0; // turned back: what was added is dropped
    m_turned += delta;

    // The step of the up arrow key: towards the top of the bar.
    const auto lineUp
        = m_bar->invertedControls() ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd;
    const auto lineDown = lineUp == QAbstractSlider::SliderSingleStepSub ? QAbstractSlider::SliderSingleStepAdd
                                                                         : QAbstractSlider::SliderSingleStepSub;
    while (m_turned >= Notch) {
        m_turned -= Notch;
        m_bar->triggerAction(lineUp);
    }
    while (m_turned <= -Notch) {
        m_turned += Notch;
        m_bar->triggerAction(lineDown);
    }
}
