#pragma once

// The texts beside the graph: dB beside the grid rows, frequencies under
// their columns, at the picture pixel they name.
namespace GraphAxisTexts {

struct DbText {
    const char *text;
    int row; // picture pixels from the top
};
constexpr DbText DbTexts[] = {{"+20", 1}, {"0", 56}, {"-20", 112}, {"-40", 168}, {"-60", 221}};

struct HzText {
    const char *text;
    int column; // picture pixels from the left
};
constexpr HzText HzTexts[] = {{"20Hz", 0},   {"50Hz", 77},  {"100Hz", 135}, {"200Hz", 193}, {"500Hz", 270},
                              {"1kHz", 328}, {"2kHz", 387}, {"5kHz", 464},  {"20kHz", 579}};

} // namespace GraphAxisTexts
