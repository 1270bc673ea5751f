#pragma once

#include <QByteArray>

#include <array>

class ProgramImage;

// The device's answer to "ME": "(" id "M", then three-character level fields
// for IN-1, IN-2 and outputs A .. F, six unused fields, and one flag digit
// per output A .. F. Levels are in units where 90 is the top of a meter bar.
namespace MeterFrame {
constexpr int Length = 52;
constexpr int FirstLevel = 4; // IN-1, IN-2, A .. F, three characters each
constexpr int FirstFlag = 46; // A .. F, one character each
constexpr int MinLevel = 15;
constexpr int MaxLevel = 130;
constexpr int LampLevel = 90;       // a level from here on lights the lower lamp
constexpr int LimiterLampBelow = 5; // outputs light it only with the limiter off or above 0 dBFS

// The number formed by the leading decimal digits of `field`; 0 without any.
int leadingNumber(const QByteArray &field);
} // namespace MeterFrame

struct MeterReading {
    std::array<int, 2> inputLevels{};  // IN-1, IN-2, limited to 15 .. 130
    std::array<int, 6> outputLevels{}; // A .. F, limited to 15 .. 130
    std::array<int, 6> flags{};        // flag field of A .. F as a number

    bool operator==(const MeterReading &) const = default;
};

// Decodes a meter frame. Fields past the end of a short frame count as
// fields without digits.
MeterReading decodeMeterFrame(const QByteArray &frame);

// The over-level lamps above the meters: lit (red) or dark. The upper lamps
// of the inputs are always dark and not kept.
class MeterLamps
{
public:
    bool inputLower(int input) const { return m_inputLower[size_t(input)]; }
    bool outputLower(int output) const { return m_outputLower[size_t(output)]; }
    bool outputUpper(int output) const { return m_outputUpper[size_t(output)]; }

    // Lower lamps: an input at level 90 or more; an output at 90 or more
    // whose limiter is off or set above 0 dBFS (limiterIndex below 5).
    // Upper lamps: flag 1 lights, flag 0 darkens, any other value leaves the
    // lamp as it is.
    void update(const MeterReading &reading, const ProgramImage &image);
    // All dark, as at start.
    void reset();

    bool operator==(const MeterLamps &) const = default;

private:
    std::array<bool, 2> m_inputLower{};
    std::array<bool, 6> m_outputLower{};
    std::array<bool, 6> m_outputUpper{};
};
