#include "Waiter.h"

#include <QThread>

Waiter::~Waiter() = default;

void BlockingWaiter::wait(int ms)
{
    if (ms > 0)
        QThread::msleep(static_cast<unsigned long>(ms));
}
