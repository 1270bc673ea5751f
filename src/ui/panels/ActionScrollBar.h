#pragma once

#include <QScrollBar>

// A vertical scroll bar whose position changes only by line steps (its
// arrows, the arrow keys, one wheel notch) and by a released thumb; those
// report acted(). Dragging moves the thumb alone until it is released; page
// clicks, the Home / End keys and the context menu move nothing. So the bar
// only ever shows a value that a handler of acted() has seen. Clicks and
// the wheel follow the rule of every panel bar (BarInput).
class ActionScrollBar : public QScrollBar
{
    Q_OBJECT
public:
    explicit ActionScrollBar(QWidget *parent = nullptr);

signals:
    // An arrow was pressed (or repeats) or the thumb was released: the
    // position the bar now holds, already clamped to its range.
    void acted(int position);

private:
    void onAction(int action);
    void onReleased();
};
