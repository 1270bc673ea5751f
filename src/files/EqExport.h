#pragma once

#include "EqChannel.h"

#include "model/ProgramImage.h"

#include <QString>

#include <optional>

// The two plain-text forms filters are exchanged in: the filter settings
// text of room-measurement programs (a title block, then aligned "Filter"
// lines) and the equaliser configuration form (bare "Filter" lines).
// Both read back through EqFilterText.
enum class EqFormat { Rew, Apo };

namespace EqExport {

// "rew" / "apo" in any case.
std::optional<EqFormat> formatFromText(const QString &text);

// The bands of `channel` that are switched on (type not None), numbered from
// 1 in band order, each with the values its type uses. Comment lines ("#")
// say when the bands are a link group's or the input's "PEQ ON" is off
// (the bands are listed all the same), and give an output's crossover.
// `source` names where the program came from (a file name), or is empty.
QString text(const ProgramImage &image, const EqChannel &channel, EqFormat format, const QString &source = {});

// One "Filter" line for band `band`, numbered `number`.
QString filterLine(int number, const PeqBand &band, EqFormat format);

// Frequency of a step as a plain number of Hz ("63.0", "1060").
QString hertzText(int freqIndex);

} // namespace EqExport
