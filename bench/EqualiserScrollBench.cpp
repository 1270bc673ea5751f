// Times one scroll step on the equaliser panels, from the scroll bar's
// notification until the graph has been redrawn and handed to the window,
// offline (the port closed, as when editing without a device). Prints the
// median of the runs and its ratio to the graph's bare background copy, which
// every view starts with. Asserts nothing.
//
//     corvane-bench-equaliser [runs]     (default 200)

#include "link/DeviceController.h"
#include "link/DeviceSession.h"
#include "link/LinkObserver.h"
#include "link/SerialPortLink.h"
#include "link/Waiter.h"
#include "model/BandActiveFlags.h"
#include "model/ProgramImage.h"
#include "response/ResponseGraph.h"
#include "ui/controls/DialogUnits.h"
#include "ui/controls/HandCursorPicture.h"
#include "ui/panels/BandEditor.h"
#include "ui/panels/BandScrollBar.h"
#include "ui/panels/InputPeqPanel.h"
#include "ui/panels/OutputPeqPanel.h"
#include "ui/panels/PanelContext.h"
#include "ui/panels/Selection.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// What the main window gives the panels, without a window: the graph's
// picture is handed on as the window's picture view takes it.
class BenchContext : public PanelContext
{
public:
    BenchContext()
        : m_controller(m_link, m_waiter, m_session, m_image, m_observer)
    { }

    ProgramImage &image() override { return m_image; }
    BandActiveFlags &bandFlags() override { return m_flags; }
    Selection &selection() override { return m_selection; }
    DeviceController &device() override { return m_controller; }
    void updateLinkGroup(int) override { }
    ResponseGraph &graph() override { return m_graph; }
    void graphDrawn() override
    {
        shown = m_graph.image();
        drawnAt = clock.nsecsElapsed();
    }

    QImage shown;
    QElapsedTimer clock;
    qint64 drawnAt = 0;

private:
    ProgramImage m_image;
    BandActiveFlags m_flags;
    Selection m_selection;
    DeviceSession m_session;
    SerialPortLink m_link; // never opened
    BlockingWaiter m_waiter;
    LinkObserver m_observer;
    DeviceController m_controller;
    ResponseGraph m_graph;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

// Median nanoseconds of `runs` scroll steps on `bar`, each measured from
// the notification to graphDrawn(); the steps go down and up again so that
// every one changes the value.
double scrollSteps(BenchContext &context, BandScrollBar *bar, int runs)
{
    std::vector<double> times;
    times.reserve(size_t(runs));
    for (int i = 0; i < runs; ++i) {
        const auto action = (i / 5) % 2 ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd;
        context.drawnAt = -1;
        const qint64 start = context.clock.nsecsElapsed();
        bar->triggerAction(action);
        if (context.drawnAt < 0) {
            std::fprintf(stderr, "a step drew nothing\n");
            continue;
        }
        times.push_back(double(context.drawnAt - start));
    }
    return median(times);
}

double timeMedian(int runs, const std::function<void()> &call)
{
    std::vector<double> times;
    QElapsedTimer timer;
    for (int i = 0; i < runs; ++i) {
        timer.start();
        call();
        times.push_back(double(timer.nsecsElapsed()));
    }
    return median(times);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? qMax(10, QByteArray(argv[1]).toInt()) : 200;

    BenchContext context;
    context.clock.start();
    ProgramImage &image = context.image();
    // Eleven bands in use on IN-1, three on output B with a crossover pair.
    image.setPeqOn(0, 1);
    for (int b = 0; b < ProgramImage::InputBandCount; ++b)
        image.setInputBand(0, b, PeqBand{quint8(1 + b % 5), quint8(8 + 10 * b), quint8(4 * b + 2), quint8(6 * b)});
    image.setHpType(1, 7);
    image.setHpFreqIndex(1, 25);
    image.setLpType(1, 9);
    image.setLpFreqIndex(1, 95);
    for (int b = 0; b < ProgramImage::OutputBandCount; ++b)
        image.setOutputBand(1, b, PeqBand{1, quint8(30 + 30 * b), 36, 40});
    context.bandFlags().setFromImage(image);
    context.selection().selectedOutput = 1;
    context.selection().pickedOutput = 1;
    context.graph().crossoverView(image, context.selection(), ResponseGraph::CrossoverDraw::RecomputeOnly);

    QWidget pageArea;
    pageArea.resize(DialogUnits::standard().size(105, 152));
    InputPeqPanel input(context, &pageArea);
    OutputPeqPanel output(context, &pageArea);
    pageArea.show();
    input.show();
    input.refresh(-1);
    // Choose band 5 (in use) as the operator does; its Q bar then scrolls.
    QMetaObject::invokeMethod(input.editor().inUseSelector(5), "clicked");
    BandScrollBar *inputBar = input.editor().bar(EqualiserBands::Field::Frequency);
    output.show();
    output.refresh(1);
    QMetaObject::invokeMethod(output.editor().inUseSelector(1), "clicked");
    BandScrollBar *outputBar = output.editor().bar(EqualiserBands::Field::Level);
    if (!inputBar->isEnabled() || !outputBar->isEnabled()) {
        std::fprintf(stderr, "the bands were not chosen\n");
        return 1;
    }

    ResponseGraph &graph = context.graph();
    const double background = timeMedian(runs, [&] { graph.showBackground(); });
    const double inputStep = scrollSteps(context, inputBar, runs);
    const double outputStep = scrollSteps(context, outputBar, runs);
    const double inputView
        = timeMedian(runs, [&] { graph.inputView(image, context.bandFlags(), context.selection(), 5); });

    auto line = [&](const char *what, double ns) {
        std::printf("%-58s %9.1f us  %6.1f x background\n", what, ns / 1000.0, ns / background);
    };
    std::printf("scroll step to graph drawn, offline, median of %d\n", runs);
    line("background copy alone (580 x 224)", background);
    line("input panel: frequency step, 11 bands drawn", inputStep);
    line("  of which the input view alone", inputView);
    line("output panel: level step, 3 bands + crossover drawn", outputStep);
    return 0;
}
