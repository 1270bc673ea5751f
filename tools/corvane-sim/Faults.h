#pragma once

#include <QByteArray>
#include <QString>

// Ways the virtual device can be told to misbehave, for tests and
// demonstrations of the program's failure paths. All off by default.
struct Faults {
    bool silent = false;   // takes every frame in but never answers (a dead transmit line)
    int lateMs = 0;        // every answer leaves this long after its frame arrived
    int dropEvery = 0;     // every Nth complete frame is ignored altogether (0 = none)
    bool truncate = false; // every answer loses its last character
    bool garble = false;   // every answer carries one wrong byte ...
    int garbleAt = 3;      // ... at this position (the last one of a shorter answer)
    int hangUpAfter = 0;   // the terminal is closed after this many answers (0 = never)
    QByteArray hangUpOn;   // the terminal is closed, unanswered, when a command beginning so arrives ("I010")
    int backAfterMs = 0;   // a hung-up terminal comes back after this long (0 = only on request)

    bool operator==(const Faults &) const = default;

    bool any() const { return *this != Faults{}; }
    // "silent, late 300 ms, ..." or "none"
    QString describe() const;
};
