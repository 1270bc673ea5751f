#pragma once

#include "Waiter.h"

#include <QByteArray>

class LinkObserver;
class SerialLink;
struct DeviceSession;

// What every exchange works with. The main window owns all four for its
// lifetime (the command-line tool its own); the exchanges only borrow them.
// The waits go through the link (LinkWaiter): a port on the network makes
// each of them longer by its round trip.
struct LinkContext {
    LinkContext(SerialLink &link, Waiter &waiter, DeviceSession &session, LinkObserver &observer)
        : link(link)
        , waiter(waiter, link)
        , session(session)
        , observer(observer)
    { }

    SerialLink &link;
    mutable LinkWaiter waiter; // waits change nothing of the context
    DeviceSession &session;
    LinkObserver &observer;
};

// Waits for a reply that begins with `expected`: up to `reads` times, wait
// `waitMs` and read, each read on its own (nothing is written again). False
// when no read matched or the port went away meanwhile.
bool awaitReply(const LinkContext &context, const QByteArray &expected, int reads, int waitMs);
