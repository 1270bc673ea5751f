#pragma once

#include "LinkContext.h"
#include "ProgramFrames.h"

class ProgramImage;

// The steps of a connection after the port is open: greeting, whole-program
// download and upload. Each step shows its own status texts and tones and
// closes the port when it gives up.
class ProgramTransfer
{
public:
    static constexpr int HandshakeReadLength = 8;
    static constexpr int HandshakeReads = 16;
    static constexpr int HandshakeWaitMs = 50;
    static constexpr int DownloadReadLength = 7;
    static constexpr int TransferWaitMs = 2000;
    static constexpr int TransferFailures = 6; // the frame is then written the seventh time and the step gives up

    explicit ProgramTransfer(LinkContext context);

    // Writes "(" id "hello" once and reads up to 16 times, 50 ms apart, until
    // a read begins with it. Success: "Connection Successful...", status line
    // "------Connected", success tone. Failure: failure tone, "Connection
    // Failed...", status line "------No Connected", port closed. The status
    // line shows program "00".
    bool handshake();

    // Writes the download frame and waits 2000 ms. Only the seven characters
    // "(" id "P000" as the whole answer count as a refusal; anything else,
    // silence included, is success ("Downloading Program Over", success
    // tone). A refusal is answered by writing the frame again; the sixth
    // refusal gives up (failure tone, "Downloading Program Failed,Please
    // Check Hardware...", port closed).
    bool download(const ProgramImage &image);

    // Writes "(" id "Q000" and waits 2000 ms; a reply is accepted when it
    // begins "(" id "Q" and is exactly 1030 characters. It is kept in the
    // session's lastReply. Not accepted: "Q000" again; the sixth failure
    // gives up (failure tone, "Uploading Program Failed", "Please Check
    // Hardware...", port closed). `quiet` (after a download in the same
    // connection) leaves out "Uploading Program..." and the retry texts.
    bool upload(bool quiet);

    // Decodes lastReply into the image, shows the program number on the
    // connection status line ("------Connected"), empties lastReply, and on a
    // data error sounds the failure tone and shows the "Warnning" box.
    UploadDecode applyUpload(ProgramImage &image);

private:
    LinkContext m_context;
};
