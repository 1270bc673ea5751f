#pragma once

#include <QByteArray>

class LinkObserver;
class SerialLink;
class Waiter;
struct DeviceSession;

// What every exchange works with. The main window owns all four for its
// lifetime (the command-line tool its own); the exchanges only borrow them.
struct LinkContext {
    SerialLink &link;
    Waiter &waiter;
    DeviceSession &session;
    LinkObserver &observer;
};

// Waits for a reply that begins with `expected`: up to `reads` times, wait
// `waitMs` and read, each read on its own (nothing is written again). False
// when no read matched or the port went away meanwhile.
bool awaitReply(const LinkContext &context, const QByteArray &expected, int reads, int waitMs);
