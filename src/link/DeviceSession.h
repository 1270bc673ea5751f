#pragma once

#include <QByteArray>

#include <array>

// The state of the session with the device, one per process, owned by the
// main window. Every piece of the link reads and writes it on the
// user-interface thread only.
struct DeviceSession {
    static constexpr int PortCount = 5; // entries COM1 .. COM5
    static constexpr int NoPort = 255;

    int portIndex = NoPort;                   // selected entry, 0 .. 4, or NoPort
    std::array<bool, PortCount> portUsable{}; // result of the last port scan
    QByteArray deviceId = "00";               // "%02d" of the device number, "01" .. "50"
    bool connected = false;                   // from an accepted upload until disconnect
    bool linkIdle = false;                    // no exchange runs: the meter poll may write
    QByteArray lastReply;                     // the last upload reply, emptied after decoding

    bool hasPort() const { return portIndex >= 0 && portIndex < PortCount; }
    // "%02d" of number (1 .. 50 in use; other numbers are kept to two digits).
    static QByteArray deviceIdText(int number);
};
