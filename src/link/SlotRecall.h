#pragma once

#include "LinkContext.h"

class LinkGuard;
class ProgramImage;

// Recalling a stored program: the device makes slot nnn its current program
// ("(" id "R" nnn, echoed in the first seven characters of a reply), and the
// program takes it in as after a connect ("Q000", a 1030-character upload
// decoded into the image). Blocking; no receive event runs meanwhile.
//
// The echo is awaited over 16 reads, 50 ms apart, without writing "R" again.
// The upload is awaited 2000 ms at a time; a missing or wrong one is asked
// for again, and after the sixth wrong one (the seventh request) the recall
// gives up. The image's program number becomes the
// slot as soon as the device confirms the recall, even when the upload then
// fails. Afterwards pending input is thrown away and the read length is 0.
// A device that vanishes meanwhile ends the session (endLostSession); the
// recall then says nothing more.
class SlotRecall
{
public:
    static constexpr int EchoReads = 16;
    static constexpr int EchoWaitMs = 50;
    static constexpr int UploadWaitMs = 2000;
    static constexpr int UploadFailures = 6; // the seventh request is the last

    enum class Outcome {
        NotSent,      // the port was closed
        NoEcho,       // "Recall Program Failed...!"
        UploadFailed, // "Download Program Failed,Please Check Hardware...!"
        Recalled,     // "Downloaded Program ok..." (also with a data error in the upload)
        Lost,         // the device vanished during the recall
    };

    SlotRecall(LinkContext context, ProgramImage &image);

    Outcome run(int slot);

private:
    Outcome recall(int slot, LinkGuard &reads);

    LinkContext m_context;
    ProgramImage &m_image;
};
