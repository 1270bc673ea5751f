#pragma once

#include <QList>
#include <QString>

#include <optional>

// Equaliser band types as stored in a band's type byte.
namespace EqBandType {
constexpr int None = 0;
constexpr int Peaking = 1;
constexpr int Bandpass = 2;
constexpr int HiShelf = 3;
constexpr int LoShelf = 4;
constexpr int Notch = 5;

// Which values a type uses: every type but None has a frequency; the level
// belongs to Peaking and the shelves, the Q to Peaking, Bandpass and Notch.
constexpr bool usesLevel(int type)
{
    return type == Peaking || type == HiShelf || type == LoShelf;
}
constexpr bool usesQ(int type)
{
    return type == Peaking || type == Bandpass || type == Notch;
}
constexpr bool isShelf(int type)
{
    return type == HiShelf || type == LoShelf;
}
} // namespace EqBandType

// One equaliser filter read from a filter text, as the text gives it.
struct EqFilter {
    int line = 0;                       // 1-based line of the text
    int bandType = EqBandType::Peaking; // the band type it becomes
    QString typeText;                   // as written, e.g. "PK", "LSC 12 dB"
    double frequencyHz = 0.0;
    std::optional<double> gainDb;
    std::optional<double> q;            // given as Q, or worked out from the bandwidth
    std::optional<double> bandwidthOct; // when the line gave "BW Oct"
    // Shelves: 2 for 12 dB per octave (the device's slope), 1 for 6 dB per
    // octave. Their Q, when the text gives one (LSQ, HSQ, LSC with Q), is in
    // `q`; without it a second-order shelf has the device's Q of 0.707.
    int shelfOrder = 2;
    // The shelf's frequency is its corner (LS, HS, "LS 6dB", "HS 12dB"),
    // where the response leaves 0 dB, rather than its half-gain frequency
    // (LSC, HSC, LSQ, HSQ). EqFit::halfGainFrequency converts it.
    bool cornerFrequency = false;
};

// Something to tell about one line of a filter text (line 0: the whole
// text). Notes change nothing; the other kinds mean the result is not
// exactly what the text describes, or that nothing can be imported.
struct EqMessage {
    enum class Kind {
        Note,    // for information: a switched-off filter, a link, "PEQ OFF"
        Ignored, // part of the text left out, and the sound differs for it (a preamp)
        Snapped, // a value moved to the device's nearest step beyond the tolerance
        Refused, // the text cannot be imported
    };
    int line = 0;
    Kind kind = Kind::Note;
    QString text;
    bool operator==(const EqMessage &) const = default;
    // "line 7: " followed by the text (the text alone for line 0)
    QString lineText() const;
};

// What a filter text holds.
struct EqFilterList {
    QList<EqFilter> filters;   // the filters that are on, in text order
    QList<EqMessage> messages; // in line order
    int filterLines = 0;       // "Filter" lines seen, switched off or empty ones included
    // "Preamp: -3.5 dB": the level the text puts before its filters.
    std::optional<double> preampDb;
    int preampLine = 0;
    // "Delay: 2.5 ms": the delay the text puts on the channel.
    std::optional<double> delayMs;
    int delayLine = 0;
    bool refused() const;
};
