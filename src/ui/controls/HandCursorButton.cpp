/*
 * Gives a QPushButton the pointing-hand cursor; the first constructor delegates to the second.
 */
#include "ui/controls/HandCursorButton.h"

HandCursorButton::HandCursorButton(QWidget *parent)
    : HandCursorButton(QString(), parent)
{ }

HandCursorButton::HandCursorButton(const QString &text, QWidget *parent)
    : QPushButton(text, parent)
{
    setCursor(Qt::PointingHandCursor);
}
