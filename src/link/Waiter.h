#pragma once

// The fixed waits of the exchanges (50, 60, 100, 200, 2000 ms). An exchange
// blocks its thread while waiting; no events are processed meanwhile.
class Waiter
{
public:
    virtual ~Waiter();
    virtual void wait(int ms) = 0;
};

// Sleeps for real, without running the event loop.
class BlockingWaiter : public Waiter
{
public:
    void wait(int ms) override;
};

class SerialLink;

// The waits of the exchanges on one link: each is longer by the round trip
// the link adds to a cable's (SerialLink::addedWaitMs(), 0 on a serial
// port), taken at the moment of the wait. Every LinkContext waits through
// one, so no exchange needs to know what kind of port it talks to.
class LinkWaiter : public Waiter
{
public:
    // A LinkWaiter given as `waiter` is unwrapped: the waits are stretched
    // by `link` alone.
    LinkWaiter(Waiter &waiter, const SerialLink &link);
    void wait(int ms) override;

    // The waiter underneath (the real or the fake clock).
    Waiter &plain() const { return m_plain; }

private:
    Waiter &m_plain;
    const SerialLink &m_link;
};
