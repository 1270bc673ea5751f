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
