#pragma once

#include "model/ProgramImage.h"

#include <QString>

#include <optional>

// The channel whose equaliser bands are exchanged with other programs: one
// input (11 bands) or one output (3 bands). Reading and writing follow the
// editing panels: an output of a link group uses its group's lead output,
// and while the inputs are linked a band goes into both of them.
class EqChannel
{
public:
    static EqChannel input(int input) { return EqChannel(false, input); }
    static EqChannel output(int output) { return EqChannel(true, output); }
    // "1" / "2" for an input, "A" .. "F" (any case) for an output.
    static std::optional<EqChannel> fromInputText(const QString &text);
    static std::optional<EqChannel> fromOutputText(const QString &text);

    bool isOutput() const { return m_output; }
    int index() const { return m_index; }
    int bandCount() const { return m_output ? ProgramImage::OutputBandCount : ProgramImage::InputBandCount; }
    // "IN-1", "Output-C"
    QString name() const;

    // Band b (0-based) as the channel's panel shows it.
    PeqBand band(const ProgramImage &image, int b) const;
    // Stores band b where the channel's panel would store it.
    void setBand(ProgramImage &image, int b, const PeqBand &band) const;

    // The output whose record holds the channel's bands and crossover (the
    // lead of its link group), or the input itself.
    int owner(const ProgramImage &image) const;

    // Whose bands these are when it is not the channel itself: "" or a
    // sentence such as "Output-C is linked: its lead output A holds the
    // group's bands" or "IN-1 and IN-2 are linked: their bands are edited
    // together".
    QString linkNote(const ProgramImage &image) const;
    // The input's "PEQ ON" is off (always false for outputs).
    bool equaliserOff(const ProgramImage &image) const;

private:
    EqChannel(bool output, int index)
        : m_output(output)
        , m_index(index)
    { }

    bool m_output = false;
    int m_index = 0;
};
