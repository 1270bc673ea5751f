// Times the graph views against the bare background restore that every view
// starts with, and the six output totals with the acoustic sum of the
// outputs against one output's total; then the overlay of the graph's menu
// redrawn with the view, unchanged and on a scroll step of one output, and
// the picture drawn for high-density screens. Prints the times and the
// ratios; asserts nothing.

#include "response/ChannelResponse.h"
#include "response/ComplexResponse.h"
#include "response/CrossoverResponse.h"
#include "response/FilterResponse.h"
#include "response/ResponseGraph.h"

#include "model/BandActiveFlags.h"
#include "model/ProgramImage.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <cstdio>
#include <functional>

namespace {

// Busy program: eleven active bands on IN-1, three bands and a crossover
// pair on output B.
ProgramImage busyImage()
{
    ProgramImage image;
    image.setPeqOn(0, 1);
    for (int b = 0; b < ProgramImage::InputBandCount; ++b)
        image.setInputBand(0, b, PeqBand{quint8(1 + b % 5), quint8(8 + 10 * b), quint8(4 * b + 2), quint8(6 * b)});
    image.setHpType(1, 7);
    image.setHpFreqIndex(1, 25);
    image.setLpType(1, 9);
    image.setLpFreqIndex(1, 95);
    image.setOutputBand(1, 0, PeqBand{quint8(Response::Peaking), 40, 40, 20});
    image.setOutputBand(1, 1, PeqBand{quint8(Response::Notch), 69, 24, 45});
    image.setOutputBand(1, 2, PeqBand{quint8(Response::HiShelf), 100, 10, 0});
    return image;
}

// The busy output B on every output, all six fed from IN-1 with its eleven
// bands: the most the acoustic sum has to evaluate.
ProgramImage busySixOutputs()
{
    ProgramImage image = busyImage();
    for (int o = 0; o < ProgramImage::OutputCount; ++o) {
        image.setSource(o, 1);
        image.setHpType(o, image.hpType(1));
        image.setHpFreqIndex(o, image.hpFreqIndex(1) + o);
        image.setLpType(o, image.lpType(1));
        image.setLpFreqIndex(o, image.lpFreqIndex(1) - o);
        for (int b = 0; b < ProgramImage::OutputBandCount; ++b)
            image.setOutputBand(o, b, image.outputBand(1, b));
        image.setDelaySteps(o, quint32(10 * o));
    }
    return image;
}

// Nanoseconds per call, best of five runs of `iterations` calls.
double timePerCall(int iterations, const std::function<void()> &call)
{
    for (int i = 0; i < iterations / 10 + 1; ++i)
        call();
    double best = 0.0;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < iterations; ++i)
            call();
        const double perCall = double(timer.nsecsElapsed()) / iterations;
        if (run == 0 || perCall < best)
            best = perCall;
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    const int iterations = argc > 1 ? QByteArray(argv[1]).toInt() : 2000;
    const ProgramImage image = busyImage();
    const BandActiveFlags flags = BandActiveFlags::fromImage(image);
    ResponseGraph graph;
    volatile double sink = 0.0;

    const double background = timePerCall(iterations * 10, [&] { graph.showBackground(); });
    const double inputView = timePerCall(iterations, [&] {
        graph.inputView(image, flags, GraphSelection{0, 0, 0}, 5);
    });
    const double inputTotalOnly
        = timePerCall(iterations, [&] { sink = sink + Response::inputTotal(image, flags, 0).db[60]; });
    const double outputRefresh = timePerCall(iterations, [&] {
        graph.refresh(GraphPage::OutputPeq, image, flags, GraphSelection{1, 1, 0}, GraphHighlight{0, 1});
    });
    const double crossoverView = timePerCall(iterations, [&] {
        graph.crossoverView(image, GraphSelection{1, 1, 0}, ResponseGraph::CrossoverDraw::Draw);
    });
    const double gainView = timePerCall(iterations, [&] { graph.inputGainView(image, GraphSelection{}); });

    // One output's total as the output view computes it (its crossover row,
    // then the total), against all six of them and their sum on the 122 points.
    const ProgramImage six = busySixOutputs();
    const BandActiveFlags sixFlags = BandActiveFlags::fromImage(six);
    const QList<int> allOutputs = {0, 1, 2, 3, 4, 5};
    const std::vector<double> plotHz = Response::plotGridHz();
    CrossoverResponse crossover;
    const double oneTotal = timePerCall(iterations, [&] {
        crossover.update(six, 1);
        sink = sink + Response::outputTotal(six, sixFlags, 1, crossover).db[60];
    });
    const double sumAlone
        = timePerCall(iterations, [&] { sink = sink + Response::sumCurveDb(six, sixFlags, allOutputs, plotHz)[60]; });
    const double sixTotalsAndSum = timePerCall(iterations, [&] {
        for (int o = 0; o < ProgramImage::OutputCount; ++o) {
            crossover.update(six, o);
            sink = sink + Response::outputTotal(six, sixFlags, o, crossover).db[60];
        }
        sink = sink + Response::sumCurveDb(six, sixFlags, allOutputs, plotHz)[60];
    });

    // The output view as refreshed, then everything the graph's menu can add
    // drawn under it: six output totals, two input totals and the sum.
    GraphOverlay overlay;
    overlay.allOutputs = true;
    overlay.bothInputs = true;
    overlay.sum = true;
    overlay.sumOutputs = allOutputs;
    const double refreshWithOverlay = timePerCall(iterations, [&] {
        graph.refresh(GraphPage::OutputPeq, six, sixFlags, GraphSelection{1, 1, 0}, GraphHighlight{0, 1});
        graph.drawUnderView(six, sixFlags, overlay);
    });

    // A scroll step on output B with everything shown: its band's level
    // moves each time, so its total, its stage of the sum and the sum are
    // worked out again; the other channels' curves are kept.
    ProgramImage scrolled = six;
    int step = 0;
    const double scrollWithOverlay = timePerCall(iterations, [&] {
        PeqBand band = scrolled.outputBand(1, 0);
        band.levelIndex = quint8(10 + (step++ % 20));
        scrolled.setOutputBand(1, 0, band);
        graph.refresh(GraphPage::OutputPeq, scrolled, sixFlags, GraphSelection{1, 1, 0}, GraphHighlight{0, 1});
        graph.drawUnderView(scrolled, sixFlags, overlay);
    });

    // The same picture drawn for a screen of two and one and a half device
    // pixels per picture pixel.
    const double hiRes2 = timePerCall(iterations / 4 + 1, [&] { sink = sink + graph.imageAt(2.0).width(); });
    const double hiRes15 = timePerCall(iterations / 4 + 1, [&] { sink = sink + graph.imageAt(1.5).width(); });

    auto line = [&](const char *what, double ns) {
        std::printf("%-58s %9.1f us  %6.1f x background\n", what, ns / 1000.0, ns / background);
    };
    std::printf("graph views, best of 5 runs of %d iterations (background: %d)\n", iterations, iterations * 10);
    line("background restore alone (580 x 224 copy)", background);
    line("input view: 11 bands + total, computed and drawn", inputView);
    line("  of which the input total computation alone", inputTotalOnly);
    line("output view as refreshed: crossover row, 3 bands + total", outputRefresh);
    line("crossover view (curve and markers)", crossoverView);
    line("input gain view", gainView);

    auto ratio = [](const char *what, double ns, double base, const char *baseName) {
        std::printf("%-58s %9.1f us  %6.2f x %s\n", what, ns / 1000.0, ns / base, baseName);
    };
    std::printf("\nacoustic sum: six busy outputs on IN-1 (11 input bands, 3 bands and a crossover pair each)\n");
    ratio("one output total computed (crossover row + total)", oneTotal, oneTotal, "one total");
    ratio("complex sum of the six outputs on 122 points", sumAlone, oneTotal, "one total");
    ratio("six output totals + their sum", sixTotalsAndSum, oneTotal, "one total");
    ratio("six output totals + their sum", sixTotalsAndSum, outputRefresh, "output view as refreshed");
    ratio("output view + all outputs, both inputs and sum drawn under", refreshWithOverlay, outputRefresh,
          "output view as refreshed");
    ratio("  the same, output B's band level changed each time", scrollWithOverlay, outputRefresh,
          "output view as refreshed");
    ratio("that picture drawn at device pixel ratio 2", hiRes2, outputRefresh, "output view as refreshed");
    ratio("that picture drawn at device pixel ratio 1.5", hiRes15, outputRefresh, "output view as refreshed");
    return sink == 12345.678 ? 1 : 0;
}
