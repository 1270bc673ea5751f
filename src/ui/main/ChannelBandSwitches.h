#pragma once

#include "files/EqChannel.h"
#include "model/BandActiveFlags.h"
#include "model/ProgramImage.h"

#include <QByteArray>

// The band switches and band commands of one equaliser channel, as the
// channel's panel keeps and sends them: an input's switches (and their
// saved copies) for both inputs while they are linked, an output's for the
// lead output of its group, which also receives its commands.
namespace ChannelBandSwitches {

// Whether band `band` counts in the channel's total. For an input whose
// "PEQ ON" is off: whether it will count once the equaliser is on again.
bool isOn(const BandActiveFlags &flags, const ProgramImage &image, const EqChannel &channel, int band);

// Every band whose type is not None on, every None band off, as a whole-band
// edit in the panel sets them.
void setFromTypes(BandActiveFlags &flags, const ProgramImage &image, const EqChannel &channel);

// `image` with the channel's switched-off bands set to None: the bands the
// channel sounds with.
ProgramImage soundingBands(const ProgramImage &image, const BandActiveFlags &flags, const EqChannel &channel);

// The whole-band command of band `band` as stored ("$021" / "$045").
QByteArray bandCommand(const ProgramImage &image, const EqChannel &channel, int band);

} // namespace ChannelBandSwitches
