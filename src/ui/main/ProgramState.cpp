#include "ProgramState.h"

namespace {

constexpr quint8 BandNone = 0;

QString switchText(int on)
{
    return on != 0 ? QStringLiteral("on") : QStringLiteral("off");
}

QString bandSwitchName(bool output, int channel, int band, bool saved)
{
    const QString owner = output ? QStringLiteral("outputs/Output-%1").arg(QChar(u'A' + channel))
                                 : QStringLiteral("inputs/IN-%1").arg(channel + 1);
    return QStringLiteral("%1/bands/band %2/%3")
        .arg(owner)
        .arg(band + 1)
        .arg(saved ? QStringLiteral("saved switch") : QStringLiteral("switch"));
}

template <typename Rows>
void addSwitchDifferences(QList<FieldDifference> &out, const Rows &from, const Rows &to, bool output, bool saved)
{
    for (size_t c = 0; c < from.size(); ++c)
        for (size_t b = 0; b < from[c].size(); ++b)
            if ((from[c][b] != 0) != (to[c][b] != 0))
                out.append(FieldDifference{bandSwitchName(output, int(c), int(b), saved), switchText(from[c][b]),
                                           switchText(to[c][b])});
}

} // namespace

bool sameBandFlags(const BandActiveFlags &a, const BandActiveFlags &b)
{
    return a.input == b.input && a.savedInput == b.savedInput && a.output == b.output;
}

bool ProgramState::operator==(const ProgramState &other) const
{
    return image == other.image && sameBandFlags(flags, other.flags);
}

ProgramImage ProgramState::deviceProgram() const
{
    ProgramImage out = image;
    for (int i = 0; i < ProgramImage::InputCount; ++i) {
        const auto &on = image.peqOn(i) != 0 ? flags.input[size_t(i)] : flags.savedInput[size_t(i)];
        for (int b = 0; b < ProgramImage::InputBandCount; ++b) {
            if (on[size_t(b)] != 0)
                continue;
            PeqBand band = image.inputBand(i, b);
            band.type = BandNone;
            out.setInputBand(i, b, band);
        }
    }
    for (int k = 0; k < ProgramImage::OutputCount; ++k) {
        for (int b = 0; b < ProgramImage::OutputBandCount; ++b) {
            if (flags.output[size_t(k)][size_t(b)] != 0)
                continue;
            PeqBand band = image.outputBand(k, b);
            band.type = BandNone;
            out.setOutputBand(k, b, band);
        }
    }
    return out;
}

QList<FieldDifference> ProgramState::differences(const ProgramState &from, const ProgramState &to)
{
    QList<FieldDifference> out = ProgramComparison::compare(from.image, to.image);
    if (!out.isEmpty())
        return out;
    addSwitchDifferences(out, from.flags.input, to.flags.input, false, false);
    addSwitchDifferences(out, from.flags.output, to.flags.output, true, false);
    if (out.isEmpty())
        addSwitchDifferences(out, from.flags.savedInput, to.flags.savedInput, false, true);
    return out;
}

QString ProgramState::summary(const QList<FieldDifference> &differences)
{
    if (differences.isEmpty())
        return QStringLiteral("no change");
    const FieldDifference &d = differences.first();
    QString line = QStringLiteral("%1: %2 \u2192 %3").arg(d.name, d.first, d.second);
    if (differences.size() > 1)
        line += QStringLiteral(", and %1 more").arg(differences.size() - 1);
    return line;
}
