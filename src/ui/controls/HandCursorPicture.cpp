#include "ui/controls/HandCursorPicture.h"

#include "ui/controls/ControlAccessibility.h"

#include <QAccessible>
#include <QMouseEvent>
#include <QPainter>

HandCursorPicture::HandCursorPicture(QWidget *parent)
    : HandCursorPicture(QPixmap(), parent)
{ }

HandCursorPicture::HandCursorPicture(const QPixmap &pixmap, QWidget *parent)
    : QWidget(parent)
    , m_pixmap(pixmap)
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    ControlAccessibility::install();
}

void HandCursorPicture::setAccessibleValue(const QString &value)
{
    if (m_accessibleValue == value)
        return;
    m_accessibleValue = value;
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(this, value);
        QAccessible::updateAccessibility(&event);
    }
}

void HandCursorPicture::setPixmap(const QPixmap &pixmap)
{
    m_pixmap = pixmap;
    updateGeometry();
    update();
}

void HandCursorPicture::setScaledContents(bool on)
{
    if (m_scaled == on)
        return;
    m_scaled = on;
    update();
}

QSize HandCursorPicture::sizeHint() const
{
    if (m_pixmap.isNull())
        return QSize(16, 16);
    return m_pixmap.deviceIndependentSize().toSize();
}

void HandCursorPicture::paintEvent(QPaintEvent *)
{
    if (m_pixmap.isNull())
        return;
    QPainter painter(this);
    if (m_scaled)
        painter.drawPixmap(rect(), m_pixmap);
    else
        painter.drawPixmap(0, 0, m_pixmap);
}

void HandCursorPicture::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void HandCursorPicture::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_pressed) {
        m_pressed = false;
        event->accept();
        if (rect().contains(event->position().toPoint()))
            emit clicked();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}
