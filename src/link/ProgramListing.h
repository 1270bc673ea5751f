#pragma once

#include "LinkContext.h"
#include "SlotDescription.h"
#include "SlotStatus.h"

#include <optional>

// One run of the program list: asks the device to describe slot 000, then
// each next slot up to 050, one request at a time ("(" id "I" nnn). The
// caller feeds it what its port receives and calls tick() every 50 ms.
//
// A reply is complete when the collected text begins "(" id "e11" (an empty
// slot) or is exactly the 308-character description of the slot asked for.
// It is taken at once: the slot's row is handed back, the flags of a used
// slot go into the SlotStatus table, and the next slot is asked for. A tick
// after which no reply completed is an idle tick. Idle ticks are counted over
// the whole run, never reset by a reply: above 200 every idle tick sends the
// request again, above 500 the run gives up (failure tone) and the count
// starts again from 0. After slot 050 the run is over (success tone).
class ProgramListing
{
public:
    static constexpr int TickMs = 50;
    static constexpr int ResendAfterTicks = 200;
    static constexpr int FailAfterTicks = 500;

    struct Step {
        std::optional<SlotDescription> row; // a slot was described: add its row
        bool over = false;                  // slot 050 was the last: "Program List Over"
        bool failed = false;                // the device stayed silent: "Transfer Failed!"
    };

    ProgramListing(LinkContext context, SlotStatusTable &status);

    // A new run from slot 000: pending input is thrown away and "I000" sent.
    // Nothing is sent while the port is closed (the run stays idle).
    void start();
    // "Stop List": no more requests; the rows listed so far count.
    void stop();
    // The device vanished: no more requests, and the run does not count as
    // complete.
    void abandon();

    // What a receive event read from the port.
    Step receive(const QByteArray &bytes);
    // One 50 ms tick of the listing timer.
    Step tick();

    bool isRunning() const { return m_running; }
    // Ended by slot 050 or by stop() (not by a failure).
    bool isComplete() const { return m_complete; }
    int nextSlot() const { return m_next; }
    int idleTicks() const { return m_idleTicks; }

private:
    void request();

    LinkContext m_context;
    SlotStatusTable &m_status;
    ReplyText m_reply;
    int m_next = 0;
    int m_idleTicks = 0;
    bool m_running = false;
    bool m_complete = false;
    bool m_repliedSinceTick = false;
};
