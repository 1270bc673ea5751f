#pragma once

#include <array>

// The plot points of the response graph and how a dB value becomes a pixel
// row of the 580 x 224 picture.
namespace Response {

constexpr int PointCount = 122;  // plot points 0 .. 121
constexpr int ColumnCount = 123; // PlotColumns has one more entry: the low-pass Off marker
constexpr int ZeroDbRow = 56;
constexpr double PixelsPerDb = 2.75;

// x pixel column of each point; point i is drawn at PlotColumns[i] whichever
// frequency list it was evaluated with. Column -5 (point 0) and 590 (the
// extra entry 122) lie outside the picture.
constexpr std::array<int, ColumnCount> PlotColumns = {
    -5,  0,   5,   10,  15,  20,  25,  30,  34,  39,  44,  49,  54,  58,  63,  68,  73,  77,  82,  88,  93,
    98,  103, 107, 112, 116, 121, 125, 130, 135, 138, 143, 148, 153, 158, 163, 168, 173, 178, 183, 188, 193,
    198, 203, 208, 213, 218, 223, 228, 233, 238, 243, 248, 252, 257, 262, 266, 270, 275, 280, 286, 291, 296,
    301, 306, 310, 315, 320, 324, 328, 333, 338, 343, 348, 353, 358, 363, 368, 373, 378, 382, 388, 393, 398,
    403, 408, 413, 418, 422, 427, 432, 437, 442, 446, 450, 454, 459, 464, 469, 474, 479, 484, 489, 494, 499,
    503, 508, 513, 518, 523, 528, 533, 538, 543, 548, 553, 558, 563, 568, 573, 576, 579, 590,
};

// Pixel row of a dB value: 56 - trunc(2.75 x v), truncated toward zero and
// not clamped to the picture (0 dB is row 56, +20 dB row 1, -60 dB row 221;
// a -80 dB notch gives row 276, below the picture). Only values that could
// not be represented (beyond about +-360 000 dB, infinities, NaN) are held at
// a row a million pixels off the picture, so they stay invisible and never
// overflow an int.
int rowOf(double db);

// Frequency in Hz of a point as it stands on the graph's axis: 16 Hz for
// point 0, then the FrequencyTable values 20 Hz .. 20 kHz. This is also the
// frequency list the high-pass is evaluated with.
double axisFrequency(int point);

// Frequency in Hz with which the low-pass and the equaliser bands evaluate
// point i (and their cut-off / centre step): the FrequencyTable values
// 20 Hz .. 20 kHz, then 20.7 kHz. One entry above the axis frequency; only
// ratios enter the formulas, so their curves still fall on the axis.
double plotFrequency(int point);

} // namespace Response
