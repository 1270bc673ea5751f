#pragma once

#include "LinkContext.h"

#include <QByteArray>

// The one keeper of the link's bookkeeping around an exchange (or around a
// dialog that holds the link for its lifetime): the link-idle flag, which
// holds the meter poll off, and the read length. Whatever way the scope is
// left (return, early return, exception), the flag and the read length end
// as the guard was told:
//
//     LinkGuard busy(context);               // the flag is cleared
//     busy.limitReads(SlotStore::ReadLength); // reads of 7 until the end
//     ...                                     // the end: read length back, flag set
//
// Some holders end otherwise on purpose: a farewell or a lost device leaves
// the flag cleared (Idle::StaysCleared); a scope that only limits reads
// inside a longer hold leaves the flag alone (Idle::Untouched).
class LinkGuard
{
public:
    enum class Idle {
        SetAgain,     // cleared now, set again at the end
        StaysCleared, // cleared now and left cleared
        Untouched,    // the flag is someone else's
    };
    enum class When {
        Always,
        PortOpen, // only while the port is open
    };

    explicit LinkGuard(const LinkContext &context, Idle idle = Idle::SetAgain);
    ~LinkGuard();
    LinkGuard(const LinkGuard &) = delete;
    LinkGuard &operator=(const LinkGuard &) = delete;

    // Reads return at most `length` characters from now on. At the end the
    // read length goes back to what it was before the first limit (unless
    // restoreReadsTo() names another).
    void limitReads(int length, When when = When::Always);
    // The read length the link gets at the end.
    void restoreReadsTo(int length, When when = When::Always);
    // Puts the read length back now rather than at the end (once).
    void endReads();
    // Ends the hold on the flag now rather than at the end (once): set
    // again, or left cleared, as the guard was made.
    void endIdle();
    // From now on the hold ends with the flag set again, or left cleared.
    void setIdleAtEnd(bool idle);

private:
    LinkContext m_context;
    Idle m_idle;
    bool m_idleEnded = false;
    bool m_restoreArmed = false;
    int m_restoreLength = 0;
    When m_restoreWhen = When::Always;
    bool m_restoreNamed = false;
};

// A frame to the device: "(" + the device id + what follows. Replies begin
// the same way, so the expected heads are built with it too.
QByteArray deviceFrame(const QByteArray &deviceId, const QByteArray &body);
inline QByteArray deviceFrame(const QByteArray &deviceId, char letter)
{
    return deviceFrame(deviceId, QByteArray(1, letter));
}
