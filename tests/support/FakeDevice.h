#pragma once

#include "model/ProgramImage.h"

#include <QByteArray>

#include <array>

class FakeSerialLink;

// A well-behaved device behind a FakeSerialLink: answers "hello" and "bye",
// takes a downloaded program, answers "Q000" with its program, echoes every
// other command and answers "ME" with a meter frame. Each answer is readable
// `replyDelayMs` after the write. Frames for another device id go
// unanswered.
class FakeDevice
{
public:
    explicit FakeDevice(FakeSerialLink &link, const QByteArray &id = "01");

    QByteArray id;
    ProgramImage program; // what a "Q000" returns
    int programId = 1;
    QByteArray meterFrame; // what a "ME" returns (see meterFrameText)
    int replyDelayMs = 10;
    bool silent = false; // answers nothing at all
    int downloads = 0;   // "P000" frames taken

    // The reply to "Q000" of a device holding `image`. The device reports
    // sysValueA, sysValueB and sysValueC in its own form (205 - a, b + 1,
    // 181 - c), which the upload turns back.
    static QByteArray uploadReply(const ProgramImage &image, const QByteArray &id, int programId);
    // The program a download frame carries (its header flags, name,
    // information and every transferred field); bytes not transferred stay as
    // in `into`.
    static void takeDownload(const QByteArray &frame, ProgramImage &into);
    // "(" id "M", levels of IN-1, IN-2, A .. F ("%03d"), six unused fields,
    // one flag digit per output.
    static QByteArray meterFrameText(const QByteArray &id, const std::array<int, 8> &levels,
                                     const std::array<int, 6> &flags = {});

private:
    void answer(FakeSerialLink &link, const QByteArray &frame);
};
