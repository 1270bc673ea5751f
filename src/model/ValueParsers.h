#pragma once

#include <QString>

#include <optional>

// Parsing of the values an operator types into the panels' edit fields.
// One place for all panels; every function accepts any text and never fails:
// text without a number counts as 0, as the panels have always done.
namespace Parse {

// The decimal number at the start of the text (leading blanks skipped,
// optional sign, digits, optional fraction). No exponent, no "nan" / "inf".
std::optional<double> leadingNumber(const QString &text);

// Frequency in Hz of a typed text: leading number, times 1000 when the text
// ends in "KHZ", "K", "KH" or "KZ" (any case). Not capped.
double typedHz(const QString &text);

// Nearest FrequencyTable entry (0 .. 120) to a value in Hz; exact midpoints
// go to the upper entry; values of 20 000 Hz and more give entry 120.
int nearestFrequencyEntry(double hz);

// Equaliser frequency field: the FrequencyTable entry (0 .. 120) of the text;
// 0 or less, or no number, gives entry 0.
int frequencyEntry(const QString &text);

// Crossover fields. High-pass: the hpFreqIndex to store (0 = Off, 1 .. 121);
// Off when the text begins with "O" / "F" or the value lies below 20 Hz.
int highPassFreqIndex(const QString &text);
// Low-pass: the lpFreqIndex to store (1 .. 121, 122 = Off); Off when the text
// begins with "O" / "F" or the value exceeds 20 000 Hz.
int lowPassFreqIndex(const QString &text);

// Q field: QTable index (0 .. 72) of the first four characters, capped at 19.4.
int qIndex(const QString &text);

// Level field: levelIndex (0 .. 48) of a dB value, capped at +12, floor -12.
int levelIndex(const QString &text);

// Delay field in milliseconds: steps of 1/64.453125 ms, the value clamped to
// 0 .. 2033.5864 ms and truncated to whole steps (0 .. 131071).
quint32 delaySteps(const QString &text);

} // namespace Parse
