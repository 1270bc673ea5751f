#pragma once

#include <QAbstractSlider>
#include <QLineEdit>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

// Real mouse and key input on the panels' controls, for panel tests.
namespace PanelInput {

inline QStyleOptionSlider sliderOption(const QAbstractSlider *slider)
{
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.subControls = QStyle::SC_None;
    option.activeSubControls = QStyle::SC_None;
    option.orientation = slider->orientation();
    option.maximum = slider->maximum();
    option.minimum = slider->minimum();
    option.tickPosition = QSlider::NoTicks;
    option.tickInterval = 0;
    option.upsideDown = slider->orientation() == Qt::Horizontal
                            ? (slider->invertedAppearance() != (option.direction == Qt::RightToLeft))
                            : (!slider->invertedAppearance());
    option.direction = Qt::LeftToRight;
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    option.singleStep = slider->singleStep();
    option.pageStep = slider->pageStep();
    if (slider->orientation() == Qt::Horizontal)
        option.state |= QStyle::State_Horizontal;
    return option;
}

// Where a part of a scroll bar or track bar lies (arrows, thumb).
inline QRect partRect(QAbstractSlider *slider, QStyle::SubControl part)
{
    QStyleOptionSlider option = sliderOption(slider);
    const bool scrollBar = qobject_cast<QScrollBar *>(slider) != nullptr;
    if (scrollBar)
        option.upsideDown = slider->invertedAppearance();
    return slider->style()->subControlRect(scrollBar ? QStyle::CC_ScrollBar : QStyle::CC_Slider, &option, part, slider);
}

// One click on the up (line up) or the down (line down) arrow of a scroll bar.
inline void clickArrow(QScrollBar *bar, bool up)
{
    const QRect r = partRect(bar, up ? QStyle::SC_ScrollBarSubLine : QStyle::SC_ScrollBarAddLine);
    QTest::mouseClick(bar, Qt::LeftButton, {}, r.center());
}

// Takes the thumb, drags it by `dy` pixels in steps of `step` pixels and,
// unless `release` is false, lets it go there. `moved` is called after each
// step, with the mouse still held.
template <typename AfterStep>
void dragThumb(QAbstractSlider *slider, int dy, int step, AfterStep moved, bool release = true)
{
    const QStyle::SubControl thumb
        = qobject_cast<QScrollBar *>(slider) ? QStyle::SC_ScrollBarSlider : QStyle::SC_SliderHandle;
    QPoint at = partRect(slider, thumb).center();
    QTest::mousePress(slider, Qt::LeftButton, {}, at);
    const int direction = dy < 0 ? -1 : 1;
    for (int done = 0; done < qAbs(dy); done += step) {
        at.ry() += direction * qMin(step, qAbs(dy) - done);
        QTest::mouseMove(slider, at);
        moved();
    }
    if (release)
        QTest::mouseRelease(slider, Qt::LeftButton, {}, at);
}

// Replaces the text of a field as the operator does: a click selects all of
// it, the keys replace it (Backspace for an empty text), then `endKey`
// (Enter, Tab, Escape) ends the entry.
inline void typeInto(QLineEdit *edit, const QString &text, Qt::Key endKey = Qt::Key_Return)
{
    QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    else
        QTest::keyClicks(edit, text);
    if (endKey != Qt::Key_unknown)
        QTest::keyClick(edit, endKey);
}

} // namespace PanelInput
