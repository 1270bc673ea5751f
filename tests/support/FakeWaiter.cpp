/*
 * Advances a counter instead of sleeping, and notes each wait in the list and transcript.
 */
#include "FakeWaiter.h"

#include "Transcript.h"

FakeWaiter::FakeWaiter(Transcript *transcript)
    : m_transcript(transcript)
{ }

void FakeWaiter::wait(int ms)
{
    m_now += ms;
    m_waits.append(ms);
    if (m_transcript)
        m_transcript->add(QStringLiteral("wait %1").arg(ms));
}
