#pragma once

#include "LinkContext.h"
#include "ProgramFrames.h"

#include <QString>

class ProgramImage;

// What the Connect dialog hands over.
struct ConnectRequest {
    int deviceNumber = 1;      // the device chosen on the main window, 1 .. 50
    QString portPath;          // device path of the selected port entry
    bool download = false;     // "Download data from PC to DEVICE" checked
    bool requestMeters = true; // ask for the first meter frame when connected
};

// Connecting: open the port of the selected entry (session.portIndex), greet
// the device, optionally download the image, always upload the device's
// program into the image, and start the session. All blocking, on the
// user-interface thread; the meter poll is not running meanwhile.
class ConnectSequence
{
public:
    enum class Outcome {
        NotStarted, // no port entry selected: nothing happened
        PortFailed, // "Serial Port initialization Failed..."
        HandshakeFailed,
        DownloadFailed,
        UploadFailed,
        Connected, // upload accepted (perhaps with a data error)
    };

    struct Result {
        Outcome outcome = Outcome::NotStarted;
        bool downloaded = false;
        UploadDecode upload; // what the accepted upload found
    };

    static constexpr int HandshakeReadLength = 8;

    ConnectSequence(LinkContext context, ProgramImage &image);

    // On success: session connected and link idle, observer told
    // programReplaced() and connectedChanged(true), one "(" id "ME" written
    // (unless the request says not to), and the read length set to 0 for the
    // receive path. Every failure closes the port and leaves the image as it
    // was.
    Result run(const ConnectRequest &request);

private:
    LinkContext m_context;
    ProgramImage &m_image;
};
