#pragma once

#include "model/BandActiveFlags.h"
#include "model/ProgramComparison.h"
#include "model/ProgramImage.h"

#include <QList>
#include <QString>

// The window's program as an edit leaves it: the image and the band
// switches beside it (which are not part of the device program, but decide
// what the device was sent for each band).
struct ProgramState {
    ProgramImage image;
    BandActiveFlags flags;

    bool operator==(const ProgramState &other) const;

    // The program the device holds once it has been sent this state: every
    // band whose switch is off went out as None. An input whose "PEQ ON" is
    // off keeps the bands its saved switches were sent with.
    ProgramImage deviceProgram() const;

    // The fields that differ between two states, as ProgramFields names
    // them; when only band switches differ, the switches
    // ("outputs/Output-C/bands/band 2/switch": "on" / "off").
    static QList<FieldDifference> differences(const ProgramState &from, const ProgramState &to);

    // One line for an edit: "inputs/IN-1/inGain: 181 (0.0 dB) → 175 (-3.0 dB)",
    // with ", and 3 more" when more fields changed; "no change" for none.
    static QString summary(const QList<FieldDifference> &differences);
};

bool sameBandFlags(const BandActiveFlags &a, const BandActiveFlags &b);
