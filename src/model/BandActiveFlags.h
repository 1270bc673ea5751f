#pragma once

#include "ProgramImage.h"

#include <array>

// The on / off switch of every equaliser band (0 = off). A band that is off
// still has its own curve, but adds nothing to its channel's total. The
// switches are not part of the device program: after every whole-program
// replacement they are set from the band types (on where the type is not None).
struct BandActiveFlags {
    std::array<std::array<int, ProgramImage::InputBandCount>, ProgramImage::InputCount> input{};
    std::array<std::array<int, ProgramImage::OutputBandCount>, ProgramImage::OutputCount> output{};

    void setFromImage(const ProgramImage &image)
    {
        for (int i = 0; i < ProgramImage::InputCount; ++i)
            for (int b = 0; b < ProgramImage::InputBandCount; ++b)
                input[size_t(i)][size_t(b)] = image.inputBand(i, b).type != 0 ? 1 : 0;
        for (int k = 0; k < ProgramImage::OutputCount; ++k)
            for (int b = 0; b < ProgramImage::OutputBandCount; ++b)
                output[size_t(k)][size_t(b)] = image.outputBand(k, b).type != 0 ? 1 : 0;
    }

    static BandActiveFlags fromImage(const ProgramImage &image)
    {
        BandActiveFlags f;
        f.setFromImage(image);
        return f;
    }
};
