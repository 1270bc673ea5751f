// Fuzzes the typed values of every filtered edit field: the text an operator
// types or pastes into a frequency, Q, level, crossover or delay field goes
// through the Parse functions, which promise to take any text. The bytes are
// read as Latin-1, as UTF-8 and as UTF-16, and the first eight also as a
// number of Hz.

#include "model/ProgramImage.h"
#include "model/ValueParsers.h"
#include "model/ValueTables.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

[[noreturn]] void broken(const char *what)
{
    std::fprintf(stderr, "fuzz_typed_values: %s\n", what);
    std::abort();
}

void inRange(int value, int low, int high, const char *what)
{
    if (value < low || value > high)
        broken(what);
}

void parseAll(const QString &text)
{
    const std::optional<double> n = Parse::leadingNumber(text);
    if (n && !std::isfinite(*n))
        broken("leadingNumber not finite");
    if (std::isnan(Parse::typedHz(text)))
        broken("typedHz is NaN");
    inRange(Parse::nearestFrequencyEntry(Parse::typedHz(text)), 0, Tables::FrequencyCount - 1,
            "nearestFrequencyEntry out of the table");
    inRange(Parse::frequencyEntry(text), 0, Tables::FrequencyCount - 1, "frequencyEntry out of the table");
    inRange(Parse::highPassFreqIndex(text), HighPassOff, Tables::FrequencyCount, "highPassFreqIndex out of range");
    inRange(Parse::lowPassFreqIndex(text), 1, LowPassOff, "lowPassFreqIndex out of range");
    inRange(Parse::qIndex(text), 0, Tables::QCount - 1, "qIndex out of the table");
    inRange(Parse::levelIndex(text), 0, 48, "levelIndex out of range");
    if (Parse::delaySteps(text) > MaxDelaySteps)
        broken("delaySteps beyond the longest delay");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char *chars = reinterpret_cast<const char *>(data);
    parseAll(QString::fromLatin1(chars, qsizetype(size)));
    parseAll(QString::fromUtf8(chars, qsizetype(size)));
    std::u16string wide(size / 2, u'\0');
    std::memcpy(wide.data(), data, wide.size() * sizeof(char16_t));
    parseAll(QString::fromUtf16(wide.data(), qsizetype(wide.size())));

    if (size >= sizeof(double)) {
        double hz;
        std::memcpy(&hz, data, sizeof hz);
        inRange(Parse::nearestFrequencyEntry(hz), 0, Tables::FrequencyCount - 1,
                "nearestFrequencyEntry of a raw number out of the table");
    }
    return 0;
}
