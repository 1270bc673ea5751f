#pragma once

#include "ResponseCurve.h"

#include "model/BandActiveFlags.h"
#include "model/ProgramImage.h"

class CrossoverResponse;

// Curves of whole channels. Channel numbers outside their range are held to
// the nearest channel (outputs 0 .. 5, inputs 0 .. 1).
namespace Response {

int outputOf(int output);
int inputOf(int input);

// True when both crossover filters of the output are Off.
bool crossoverOff(const ProgramImage &image, int output);

// The output's crossover pair: high-pass + low-pass where both are on, the
// one filter that is on, or flat 0 dB when both are Off. Writes nothing; see
// CrossoverResponse::update for the stored form.
ResponseCurve crossoverCurve(const ProgramImage &image, int output);

// The output's three bands (a band whose active flag is 0 counts as 0 dB)
// plus, unless both filters are Off, its stored crossover row.
ResponseCurve outputTotal(const ProgramImage &image, const BandActiveFlags &flags, int output,
                          const CrossoverResponse &crossover);

// The input's eleven bands; a band counts as 0 dB when its active flag is 0
// or the input's equaliser is off (`peqOn`), so that total is then flat.
ResponseCurve inputTotal(const ProgramImage &image, const BandActiveFlags &flags, int input);

} // namespace Response
