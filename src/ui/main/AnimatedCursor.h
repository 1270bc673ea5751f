#pragma once

#include <QCursor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <optional>

class QWidget;

// The main window's animated pointer: twelve frames, each shown for 10/60 s.
// The toolkit has no animated cursors, so a timer steps through the frames
// on the window; controls with a cursor of their own (the hand) keep it.
// The frames step only while the pointer is over the visible window, where
// they can be seen; elsewhere the timer rests.
class AnimatedCursor : public QObject
{
    Q_OBJECT

public:
    static constexpr int FrameCount = 12;
    static constexpr int FrameMs = 1000 * 10 / 60;

    explicit AnimatedCursor(QWidget *window);

    // Puts the animated pointer on the window (frame 0), or takes it off.
    void start();
    void stop();
    // Whether the window has the animated pointer.
    bool isRunning() const { return m_running; }
    // Whether the frames are stepping now (the pointer is over the window).
    bool isStepping() const { return m_timer.isActive(); }
    int frame() const { return m_frame; }
    QList<QCursor> frames() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void step();
    void follow(bool pointerOver);
    const QCursor &frameAt(int index) const;

    QPointer<QWidget> m_window;
    mutable QList<std::optional<QCursor>> m_frames;
    QTimer m_timer;
    int m_frame = 0;
    bool m_running = false;
};
