#pragma once

#include <QObject>

class QAbstractSlider;
class QWheelEvent;
class QWidget;

// How every bar of the panels takes the mouse: the scroll bars of the
// equalisers, the crossover and the delays, the gain track bars and the
// scroll bar of the limiter list all follow this one rule.
//
// Click: a press on the bar takes the keyboard focus, for the bar itself or
// for the control the bar belongs to (the list it scrolls). The focus
// leaving an entry field ends that entry, so a value typed but not yet
// taken is stored and sent before the bar moves. The Tab key reaches a bar
// only if it did before; the wheel never moves the focus.
//
// Wheel: one notch is one line step, the step the up or down arrow key
// takes, with any modifier keys and whether or not the bar has the focus;
// turning the wheel away from the operator is a line up. A finer wheel adds
// up to a notch, and turning back drops what was added. The value follows
// at once (nothing is held back as while a thumb is dragged). A disabled
// bar, or one whose thumb is held, ignores the wheel; the wheel never goes
// on to the panel or the window behind a bar.
class BarInput : public QObject
{
public:
    // Gives `bar` the rule. `focusOwner`, when given, takes the focus that a
    // click on the bar would take.
    static void apply(QAbstractSlider *bar, QWidget *focusOwner = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit BarInput(QAbstractSlider *bar);
    void turned(const QWheelEvent *event);

    QAbstractSlider *m_bar;
    int m_turned = 0; // eighths of a degree not yet a notch
};
