#pragma once

#include <QRect>

// Where everything of the main window lies, in dialog units (x, y, width,
// height); DialogUnits turns them into pixels. One table, so that no pixel
// position is scattered through the code.
namespace MainWindowLayout {

constexpr QRect Window{0, 0, 523, 365};

constexpr QRect ConnectionStatus{3, 1, 285, 12};
constexpr QRect CommandStatus{292, 1, 231, 12};

constexpr QRect LegendLabel{319, 19, 26, 8};
constexpr QRect Legend{345, 17, 59, 12};
constexpr QRect GraphFrame{5, 29, 399, 158};
constexpr QRect Graph{17, 29, 387, 163}; // the picture keeps its own 580 x 224 pixels
constexpr int DbLabelX = 3;              // left of the graph, right-aligned up to the graph
constexpr int FrequencyLabelY = 168;     // below the picture

constexpr QRect DeviceLabel{413, 19, 60, 8};
constexpr QRect DeviceList{412, 30, 105, 52};
constexpr QRect MeterFrame{412, 89, 105, 98};
constexpr QRect InputMeter{423, 101, 19, 82};
constexpr QRect OutputMeter{444, 101, 60, 82};
constexpr int ScaleLeftX = 414;  // "0-" .. "60-"
constexpr int ScaleRightX = 505; // "-0" .. "-60"
constexpr int ScaleTopY = 101;
constexpr int ScaleStepY = 11;
constexpr int LampUpperY = 91;
constexpr int LampLowerY = 96;
constexpr int LampWidth = 8;
constexpr int LampHeight = 4;

constexpr QRect PageFrame{409, 194, 111, 151};
constexpr QRect PageArea{412, 189, 105, 152};

constexpr QRect SystemBlockLabel{5, 203, 60, 8};
constexpr QRect ChnSourceLabel{196, 199, 36, 8};
constexpr QRect ChnSource{233, 197, 52, 12};
constexpr QRect ChnStatusLabel{290, 195, 38, 8};
constexpr QRect ChnLinkSetLabel{290, 203, 38, 8};
constexpr QRect StatusFrame{328, 195, 77, 16};
constexpr int StatusLetterX = 330;
constexpr int StatusLetterStep = 12;
constexpr int StatusLetterY = 197;
constexpr int StatusLetterSize = 13;
constexpr QRect Asterisk{330, 190, 79, 8};
constexpr QRect SystemBlock{4, 213, 403, 145};
constexpr QRect InputRowLabels[2] = {{10, 231, 20, 8}, {10, 290, 20, 8}};
constexpr int OutputRowLabelX = 397;
constexpr int OutputRowLabelY[6] = {224, 244, 264, 284, 304, 325};
constexpr int SeparatorX = 180;
constexpr int SeparatorY[6] = {227, 247, 267, 287, 307, 328};
constexpr int SeparatorPixels = 250;
constexpr QRect InputSelect{9, 268, 59, 14};

// Channel matrix: cell columns (x, width) and rows (y); every cell is 15 high.
constexpr int CellHeight = 15;
constexpr int InputRowY[2] = {241, 300};
constexpr int OutputRowY[6] = {220, 240, 260, 280, 300, 321};
struct Column {
    int x;
    int width;
};
constexpr Column InputDelay{8, 31};
constexpr Column InputPeq{39, 35};
constexpr Column InputGain{75, 31};
constexpr Column InputMute{106, 31};
constexpr Column OutputDelay{182, 31};
constexpr Column OutputCrossover{215, 43};
constexpr Column OutputPeq{260, 35};
constexpr Column OutputGain{297, 31};
constexpr Column OutputLimiter{330, 31};
constexpr Column OutputMute{363, 31};

constexpr int ButtonY = 349;
constexpr int ButtonHeight = 14;
constexpr Column FileOpen{5, 61};
constexpr Column FileSave{72, 61};
constexpr Column ProgramButton{141, 61};
constexpr Column DeviceButton{210, 61};
constexpr Column CustomConfiguration{281, 87};
constexpr Column ShowDesktop{377, 81};
constexpr Column Exit{466, 50};

} // namespace MainWindowLayout
