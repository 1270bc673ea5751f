#include "MeterFrame.h"

#include "model/ProgramImage.h"

#include <algorithm>

namespace MeterFrame {

int leadingNumber(const QByteArray &field)
{
    int value = 0;
    for (const char c : field) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace MeterFrame

namespace {

int levelAt(const QByteArray &frame, int index)
{
    const int value = MeterFrame::leadingNumber(frame.mid(MeterFrame::FirstLevel + 3 * index, 3));
    return std::clamp(value, MeterFrame::MinLevel, MeterFrame::MaxLevel);
}

} // namespace

MeterReading decodeMeterFrame(const QByteArray &frame)
{
    MeterReading r;
    for (int i = 0; i < 2; ++i)
        r.inputLevels[size_t(i)] = levelAt(frame, i);
    for (int k = 0; k < 6; ++k) {
        r.outputLevels[size_t(k)] = levelAt(frame, 2 + k);
        r.flags[size_t(k)] = MeterFrame::leadingNumber(frame.mid(MeterFrame::FirstFlag + k, 1));
    }
    return r;
}

void MeterLamps::update(const MeterReading &reading, const ProgramImage &image)
{
    for (size_t i = 0; i < m_inputLower.size(); ++i)
        m_inputLower[i] = reading.inputLevels[i] >= MeterFrame::LampLevel;
    for (int k = 0; k < ProgramImage::OutputCount; ++k) {
        const size_t s = size_t(k);
        m_outputLower[s]
            = reading.outputLevels[s] >= MeterFrame::LampLevel && image.limiterIndex(k) < MeterFrame::LimiterLampBelow;
        if (reading.flags[s] == 1)
            m_outputUpper[s] = true;
        else if (reading.flags[s] == 0)
            m_outputUpper[s] = false;
    }
}

void MeterLamps::reset()
{
    m_inputLower.fill(false);
    m_outputLower.fill(false);
    m_outputUpper.fill(false);
}
