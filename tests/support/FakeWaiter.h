#pragma once

#include "link/Waiter.h"

#include <QList>

class Transcript;

// A Waiter on a fake clock: time passes only through wait(), at once.
class FakeWaiter : public Waiter
{
public:
    explicit FakeWaiter(Transcript *transcript = nullptr);

    void wait(int ms) override;

    // Milliseconds waited so far.
    qint64 now() const { return m_now; }
    QList<int> waits() const { return m_waits; }
    void setTranscript(Transcript *transcript) { m_transcript = transcript; }

private:
    Transcript *m_transcript = nullptr;
    qint64 m_now = 0;
    QList<int> m_waits;
};
