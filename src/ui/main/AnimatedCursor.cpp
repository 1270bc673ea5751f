/*
 * Animates a window's cursor by setting the next drawn picture on each tick of a timer. start()
 * puts frame 0 on; from then on an event filter on the window decides, through follow(), whether
 * the timer runs: entering starts it, leaving or hiding stops it. Frames are drawn on demand by
 * frameAt() and kept, so later rounds only fetch them.
 */
#include "AnimatedCursor.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QWidget>

#include <cmath>

namespace {

// An arrow with sound waves that swell and fade in front of its tip, 32 x 32
// pixels drawn at the screen's pixel ratio (the hot spot stays at the tip).
QCursor frameCursor(int frame, qreal ratio)
{
    QPixmap pix(qRound(32 * ratio), qRound(32 * ratio));
    pix.setDevicePixelRatio(ratio);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath arrow;
    arrow.moveTo(1, 1);
    arrow.lineTo(1, 17);
    arrow.lineTo(5, 13);
    arrow.lineTo(8, 20);
    arrow.lineTo(11, 19);
    arrow.lineTo(8, 12);
    arrow.lineTo(13, 12);
    arrow.closeSubpath();
    p.setPen(QPen(Qt::black, 1.0));
    p.setBrush(Qt::white);
    p.drawPath(arrow);

    // One full turn over the twelve frames, 30 degrees each, so that frame 11 runs on into frame 0
    // without a jump.
    const double phase = 2.0 * M_PI * frame / AnimatedCursor::FrameCount;
    for (int wave = 0; wave < 3; ++wave) {
        // Swings between 0 and 1, which makes the opacity 0.25 to 1. Each wave lags 1.3 radians
        // behind the one inside it, so the swell travels outwards.
        const double a = 0.5 + 0.5 * std::sin(phase - wave * 1.3);
        QColor c(255, 200, 40);
        c.setAlphaF(0.25 + 0.75 * a);
        p.setPen(QPen(c, 1.5));
        const int r = 4 + 3 * wave;
        // drawArc counts in sixteenths of a degree: 80 degrees starting at -40, centred on the
        // right-hand side.
        p.drawArc(QRectF(14 - r, 14 - r, 2 * r, 2 * r), -40 * 16, 80 * 16);
    }
    p.end();
    return QCursor(pix, 1, 1);
}

} // namespace

AnimatedCursor::AnimatedCursor(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    m_timer.setInterval(FrameMs);
    connect(&m_timer, &QTimer::timeout, this, &AnimatedCursor::step);
    if (m_window)
        m_window->installEventFilter(this);
}

void AnimatedCursor::start()
{
    m_frame = 0;
    m_running = true;
    if (m_window) {
        m_window->setCursor(frameAt(0));
        // The pointer may be over the window already, in which case no Enter event would start the
        // timer.
        follow(m_window->isVisible() && m_window->underMouse());
    }
}

void AnimatedCursor::stop()
{
    m_running = false;
    m_timer.stop();
    if (m_window)
        m_window->unsetCursor();
}

void AnimatedCursor::follow(bool pointerOver)
{
    if (m_running && pointerOver) {
        // Starting a running timer would begin its interval anew, so it is left alone.
        if (!m_timer.isActive())
            m_timer.start();
    } else {
        m_timer.stop();
    }
}

bool AnimatedCursor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Enter:
            follow(true);
            break;
        case QEvent::Leave:
        case QEvent::Hide:
            follow(false);
            break;
        case QEvent::Show:
            follow(m_window->underMouse());
            break;
        default:
            break;
        }
    }
    // The event is only watched here; the window still gets it.
    return QObject::eventFilter(watched, event);
}

void AnimatedCursor::step()
{
    m_frame = (m_frame + 1) % FrameCount;
    if (m_window)
        m_window->setCursor(frameAt(m_frame));
}

const QCursor &AnimatedCursor::frameAt(int index) const
{
    // Drawn when first shown: a window that never has the pointer over it
    // needs only the first.
    if (m_frames.isEmpty())
        m_frames.resize(FrameCount);
    std::optional<QCursor> &frame = m_frames[index];
    if (!frame)
        frame = frameCursor(index, m_window ? m_window->devicePixelRatioF() : 1.0);
    return *frame;
}

QList<QCursor> AnimatedCursor::frames() const
{
    QList<QCursor> all;
    for (int i = 0; i < FrameCount; ++i)
        all << frameAt(i);
    return all;
}
