#include "ProgramFrameLayout.h"

#include "model/ProgramImage.h"

namespace ProgramFrameLayout {

namespace {

constexpr int OutputStart = 710;
constexpr int OutputLength = 52;

} // namespace

const QList<ByteRun> &byteRuns()
{
    static const QList<ByteRun> runs = [] {
        QList<ByteRun> r{
            {300, ImageOffset::systemBlock, 15, 1},
            {330, ImageOffset::inFlagA, 4, 1},
            {338, ImageOffset::inTable, 31, 2},     // IN-1 values
            {400, ImageOffset::inTable + 1, 31, 2}, // IN-2 values
            {462, ImageOffset::inValueC, 5, 1},
            {472, ImageOffset::inPeq, 88, 1},
            {648, ImageOffset::inGain, 23, 1},
        };
        for (int k = 0; k < ProgramImage::OutputCount; ++k) {
            const int pos = OutputStart + OutputLength * k;
            const int base = outputOffset(k);
            r.append({pos, base, 18, 1});                                   // link mask .. third band
            r.append({pos + 36, base + OutputField::outGain, 2, 1});        // gain, limiter
            r.append({pos + 48, base + OutputField::phaseInverse, 2, 1});   // polarity, on
        }
        return r;
    }();
    return runs;
}

const QList<WordField> &wordFields()
{
    static const QList<WordField> words = [] {
        QList<WordField> w{
            {694, masterDelayOffset(0)},
            {702, masterDelayOffset(1)},
        };
        for (int k = 0; k < ProgramImage::OutputCount; ++k)
            w.append({OutputStart + OutputLength * k + 40, outputOffset(k) + OutputField::delaySteps});
        return w;
    }();
    return words;
}

} // namespace ProgramFrameLayout
