#pragma once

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
