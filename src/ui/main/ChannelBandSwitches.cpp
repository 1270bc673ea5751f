/*
 * Reads, sets and applies the on/off switches of a channel's bands, which are kept apart from the
 * band types. Outputs are looked up through owner(), inputs through their index; setting an
 * input's switches reaches both inputs while they are linked. soundingBands() turns switched-off
 * bands into type None on a copy, while bandCommand() builds its command from the image alone and
 * takes no notice of the switches.
 */
#include "ChannelBandSwitches.h"

#include "files/EqFilter.h"
#include "link/CommandBodies.h"

namespace ChannelBandSwitches {

namespace {

// The inputs whose switches follow an edit of `channel`.
QList<int> inputsOf(const ProgramImage &image, const EqChannel &channel)
{
    if (image.inputLink())
        return {0, 1};
    return {channel.index()};
}

} // namespace

bool isOn(const BandActiveFlags &flags, const ProgramImage &image, const EqChannel &channel, int band)
{
    const size_t b = size_t(band);
    if (channel.isOutput())
        return flags.output[size_t(channel.owner(image))][b] != 0;
    const size_t i = size_t(channel.index());
    // With the equaliser off, the saved copy tells what the band returns to.
    return (image.peqOn(channel.index()) != 0 ? flags.input[i][b] : flags.savedInput[i][b]) != 0;
}

void setFromTypes(BandActiveFlags &flags, const ProgramImage &image, const EqChannel &channel)
{
    for (int band = 0; band < channel.bandCount(); ++band) {
        const int on = channel.band(image, band).type != EqBandType::None ? 1 : 0;
        const size_t b = size_t(band);
        if (channel.isOutput()) {
            flags.output[size_t(channel.owner(image))][b] = on;
            continue;
        }
        for (int i : inputsOf(image, channel)) {
            // Both copies are set, so isOn() gives the same answer whether the equaliser is on or
            // off.
            flags.input[size_t(i)][b] = on;
            flags.savedInput[size_t(i)][b] = on;
        }
    }
}

ProgramImage soundingBands(const ProgramImage &image, const BandActiveFlags &flags, const EqChannel &channel)
{
    ProgramImage out = image;
    for (int band = 0; band < channel.bandCount(); ++band) {
        if (isOn(flags, image, channel, band))
            continue;
        PeqBand b = channel.band(image, band);
        b.type = EqBandType::None;
        channel.setBand(out, band, b);
    }
    return out;
}

QByteArray bandCommand(const ProgramImage &image, const EqChannel &channel, int band)
{
    const PeqBand b = channel.band(image, band);
    if (channel.isOutput())
        return CommandBody::outputBand(channel.owner(image), band, b);
    return CommandBody::inputBand(CommandBody::inputDigit(channel.index(), image.inputLink()), band, b);
}

} // namespace ChannelBandSwitches
