#pragma once

#include "EqChannel.h"
#include "EqFilter.h"

#include "model/ProgramImage.h"

#include <QList>
#include <QString>

// Puts the filters of a filter text into the bands of one channel: the
// first filter into band 1, the next into band 2, and so on; the bands
// after the last filter become None. Nothing else of the program changes.
struct EqImportResult {
    enum class Outcome {
        Exact,   // every value found its step within the tolerance
        Snapped, // values moved, or parts of the text were left out
        Refused, // nothing imported: `image` is the program as it was
    };
    Outcome outcome = Outcome::Exact;
    ProgramImage image;
    QList<EqMessage> messages; // about the channel first (line 0), then in line order
    int imported = 0;          // filters that went into bands
};

namespace EqImport {

EqImportResult apply(const ProgramImage &image, const EqChannel &channel, const EqFilterList &filters);

// Reads `text` and applies it.
EqImportResult importText(const ProgramImage &image, const EqChannel &channel, const QString &text);

} // namespace EqImport
