#pragma once

#include <QScrollBar>
#include <QStyle>

// The vertical scroll bar beside each value field of the equaliser panels
// (position 0 at the top is the highest value). Only three things act: a
// line step up or down (arrow, arrow key, auto-repeat, one wheel notch) and
// the release of the thumb. Dragging the thumb only moves it; page clicks,
// Home / End and the like neither move it nor act. Clicks and the wheel
// follow the rule of every panel bar (BarInput).
//
// acted() is emitted with the new position, already shown, whether or not
// it differs from the previous one (a line step at an end stays put).
class BandScrollBar : public QScrollBar
{
    Q_OBJECT

public:
    BandScrollBar(int maximum, QWidget *parent);

    // Where a part of the bar (arrows, thumb, page areas) lies in the style
    // that draws it.
    QRect partRect(QStyle::SubControl part) const;

signals:
    void acted(int position);

private:
    void onAction(int action);
    void onReleased();
};
