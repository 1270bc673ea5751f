#pragma once

#include "EqChannel.h"
#include "EqFilter.h"
#include "EqFit.h"

#include "model/ProgramImage.h"

#include <QList>
#include <QString>

// Puts the filters of a filter text into the bands of one channel. When
// they fit, the first filter goes into band 1, the next into band 2, and so
// on, and the values snapped one by one are then polished together; when
// there are more filters than bands, the bands are fitted to the text's
// whole response. The bands after those used become None.
//
// Besides the bands, the text's preamp becomes the channel's gain and its
// delay the channel's delay, when the device can take them.
struct EqImportOptions {
    // Fit into bands 1 .. bands only and leave the channel's other bands as
    // they are; 0 uses every band of the channel.
    int bands = 0;
    // Switch the input's equaliser on (PEQ ON) when it is off.
    bool peqOn = false;
};

struct EqImportResult {
    enum class Outcome {
        Exact,   // every value found its step within the tolerance
        Snapped, // values moved, or parts of the text were left out
        Refused, // nothing imported: `image` is the program as it was
    };
    Outcome outcome = Outcome::Exact;
    ProgramImage image;
    QList<EqMessage> messages; // about the channel first (line 0), then in line order
    int imported = 0;          // filters that went into bands (all of them when fitted)
    int bandsUsed = 0;         // bands 1 .. bandsUsed were set from the text
    int bandsChanged = 0;      // bands 1 .. bandsChanged were written (the used ones, then those set to None)
    bool fitted = false;       // more filters than bands: the bands approximate the text
    EqFit::Quality quality;    // the bands against the text's response
    bool gainChanged = false;  // the channel's gain (IN gain, or the output's gain) took the preamp
    bool peqSwitchedOn = false;
    bool delayChanged = false; // the output's delay (an input's master delay) took the text's delay
    // "fit: RMS 0.12 dB, largest difference 0.45 dB"
    QString qualityLine() const;
};

namespace EqImport {

EqImportResult apply(const ProgramImage &image, const EqChannel &channel, const EqFilterList &filters,
                     const EqImportOptions &options = {});

// Reads `text` and applies it.
EqImportResult importText(const ProgramImage &image, const EqChannel &channel, const QString &text);

} // namespace EqImport
