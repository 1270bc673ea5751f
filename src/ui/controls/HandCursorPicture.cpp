/*
 * Paints a pixmap, stretched or at its own size, and turns a left press and release inside it into
 * clicked(). Painting goes through shownPixmap(), which hands out the pixmap itself or a cached
 * enlargement when the screen has more device pixels. A changed accessible value is stored and,
 * while accessibility is active, announced.
 */
#include "ui/controls/HandCursorPicture.h"

#include "ui/controls/ControlAccessibility.h"
#include "ui/controls/PixelArt.h"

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
    // The pixmap may be null, transparent or smaller than the widget, so what lies behind must be
    // painted first.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    ControlAccessibility::install();
}

void HandCursorPicture::setAccessibleValue(const QString &value)
{
    if (m_accessibleValue == value)
        return;
    m_accessibleValue = value;
    // The value is stored in either case, so a screen reader started later can still ask for it.
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(this, value);
        QAccessible::updateAccessibility(&event);
    }
}

void HandCursorPicture::setPixmap(const QPixmap &pixmap)
{
    m_pixmap = pixmap;
    // The size hint follows the pixmap, so layouts must ask for it again.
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
    // A pixmap 48 device pixels wide with a ratio of 2 asks for 24 widget pixels.
    return m_pixmap.deviceIndependentSize().toSize();
}

QPixmap HandCursorPicture::shownPixmap(qreal ratio) const
{
    // Pictures are normally drawn at the screen's ratio. One with fewer
    // device pixels (a picture of ratio 1 on a screen of 2 or 1.5) is
    // scaled up once, without blurring, and kept.
    if (m_pixmap.devicePixelRatio() >= ratio)
        return m_pixmap;
    // cacheKey() changes with the pixmap's contents, so a new picture or a move to a screen of
    // another ratio renews the copy, and repeated paints reuse it.
    if (m_shownKey != m_pixmap.cacheKey() || m_shown.devicePixelRatio() != ratio) {
        m_shown = QPixmap::fromImage(PixelArt::forRatio(m_pixmap.toImage(), ratio));
        m_shownKey = m_pixmap.cacheKey();
    }
    return m_shown;
}

void HandCursorPicture::paintEvent(QPaintEvent *)
{
    if (m_pixmap.isNull())
        return;
    const QPixmap shown = shownPixmap(devicePixelRatioF());
    QPainter painter(this);
    // A picture with more device pixels than the screen (drawn for the
    // sharper of two screens) is reduced smoothly.
    if (shown.devicePixelRatio() > devicePixelRatioF())
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_scaled)
        painter.drawPixmap(rect(), shown);
    else
        painter.drawPixmap(0, 0, shown);
}

void HandCursorPicture::mousePressEvent(QMouseEvent *event)
{
    // Accepting the press brings the matching release here even if the pointer has left the
    // picture by then.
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
        // Cleared before clicked() is emitted, so a slot finds the press already finished.
        m_pressed = false;
        event->accept();
        if (rect().contains(event->position().toPoint()))
            emit clicked();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}
