#pragma once

#include "ProgramState.h"

#include <QString>

// The two programs kept for comparing by ear, A and B. Each is a
// configuration file in the settings folder ("ab-a.kvr", "ab-b.kvr"), so that
// it outlives the run; its band switches go into the settings beside it.
class AbSnapshots
{
public:
    enum class Slot { A, B };

    struct Loaded {
        bool ok = false;
        QString reason; // why not, in plain words
        ProgramState state;
        bool corrected = false; // fields were out of range and were reset
    };

    static QString letter(Slot slot) { return slot == Slot::A ? QStringLiteral("A") : QStringLiteral("B"); }
    // The folder of the settings file.
    static QString folder();
    static QString path(Slot slot);

    // Whether a program is kept there.
    static bool has(Slot slot);
    // Writes the state; on failure the file kept before is left as it was.
    // Empty on success, else the reason.
    static QString keep(Slot slot, const ProgramState &state);
    // Reads it back, range-checked; band switches the settings do not hold
    // (or hold spoilt) follow the band types.
    static Loaded load(Slot slot);
};
