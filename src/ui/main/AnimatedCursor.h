#pragma once

#include <QCursor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QWidget;

// The main window's animated pointer: twelve frames, each shown for 10/60 s.
// The toolkit has no animated cursors, so a timer steps through the frames
// on the window; controls with a cursor of their own (the hand) keep it.
class AnimatedCursor : public QObject {
    Q_OBJECT

public:
    static constexpr int FrameCount = 12;
    static constexpr int FrameMs = 1000 * 10 / 60;

    explicit AnimatedCursor(QWidget *window);

    void start();
    void stop();
    bool isRunning() const { return m_timer.isActive(); }
    int frame() const { return m_frame; }
    const QList<QCursor> &frames() const { return m_frames; }

private:
    void step();

    QPointer<QWidget> m_window;
    QList<QCursor> m_frames;
    QTimer m_timer;
    int m_frame = 0;
};
