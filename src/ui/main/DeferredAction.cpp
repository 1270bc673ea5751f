/*
 * Runs a callback a set delay after the latest arm(); the timeout and a direct call share
 * runNow().
 */
#include "DeferredAction.h"

DeferredAction::DeferredAction(int delayMs, std::function<void()> action, QObject *parent)
    : QObject(parent)
    , m_action(std::move(action))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(delayMs);
    connect(&m_timer, &QTimer::timeout, this, &DeferredAction::runNow);
}

void DeferredAction::arm()
{
    m_timer.start();
}

void DeferredAction::runNow()
{
    m_timer.stop();
    m_action();
}
