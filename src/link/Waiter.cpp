#include "Waiter.h"

#include "SerialLink.h"

#include <QThread>

Waiter::~Waiter() = default;

void BlockingWaiter::wait(int ms)
{
    if (ms > 0)
        QThread::msleep(static_cast<unsigned long>(ms));
}

namespace {

Waiter &plainWaiter(Waiter &waiter)
{
    if (auto *stretched = dynamic_cast<LinkWaiter *>(&waiter))
        return stretched->plain();
    return waiter;
}

} // namespace

LinkWaiter::LinkWaiter(Waiter &waiter, const SerialLink &link)
    : m_plain(plainWaiter(waiter))
    , m_link(link)
{ }

void LinkWaiter::wait(int ms)
{
    m_plain.wait(ms + m_link.addedWaitMs());
}
