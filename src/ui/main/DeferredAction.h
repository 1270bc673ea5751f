#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

// An action that a click or a paint only arms: it runs once, a fixed delay
// later, after the event that armed it has been handled. Arming it again
// before it ran restarts the delay. The timer is stopped before the action
// runs, so the action may arm it again (a paint during the action does).
class DeferredAction : public QObject
{
    Q_OBJECT

public:
    DeferredAction(int delayMs, std::function<void()> action, QObject *parent = nullptr);

    void arm();
    // Runs the action at once; an armed delay is dropped, so it runs once.
    void runNow();
    bool isArmed() const { return m_timer.isActive(); }

    QTimer &timer() { return m_timer; }

private:
    QTimer m_timer;
    std::function<void()> m_action;
};
