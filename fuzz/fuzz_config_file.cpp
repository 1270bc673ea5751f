// Fuzzes a configuration file: loaded as the program opens one (name and
// length checks, range check), then every response curve, and the graph
// views as the main window draws them. The raw bytes also go through the
// curves unchecked, as the readers of stored codes promise to take any byte.

#include "files/ConfigFile.h"
#include "model/BandActiveFlags.h"
#include "model/LinkGroups.h"
#include "model/ProgramImage.h"
#include "response/ChannelResponse.h"
#include "response/CrossoverResponse.h"
#include "response/FilterResponse.h"
#include "response/ResponseGraph.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

QTemporaryDir *scratch = nullptr;
QString filePath;

[[noreturn]] void broken(const char *what)
{
    std::fprintf(stderr, "fuzz_config_file: %s\n", what);
    std::abort();
}

void requireFinite(const ResponseCurve &curve, const char *what)
{
    for (double v : curve.db)
        if (!std::isfinite(v))
            broken(what);
}

void allCurves(const ProgramImage &image)
{
    const BandActiveFlags flags = BandActiveFlags::fromImage(image);
    CrossoverResponse crossover;
    for (int k = 0; k < ProgramImage::OutputCount; ++k) {
        requireFinite(crossover.update(image, k), "crossover curve not finite");
        requireFinite(Response::outputTotal(image, flags, k, crossover), "output total not finite");
        for (int b = 0; b < ProgramImage::OutputBandCount; ++b)
            requireFinite(Response::bandResponse(image.outputBand(k, b)), "output band not finite");
    }
    for (int i = 0; i < ProgramImage::InputCount; ++i) {
        requireFinite(Response::inputTotal(image, flags, i), "input total not finite");
        for (int b = 0; b < ProgramImage::InputBandCount; ++b)
            requireFinite(Response::bandResponse(image.inputBand(i, b)), "input band not finite");
    }
}

// One refresh of the graph, as the main window does it for the page and
// selection that the trailer bytes pick (the trailer is never read by
// anything else, so it is free to steer).
void drawGraph(const ProgramImage &image)
{
    static const GraphPage pages[]
        = {GraphPage::InputDelay, GraphPage::InputPeq,  GraphPage::InputGain,  GraphPage::OutputDelay,
           GraphPage::Crossover,  GraphPage::OutputPeq, GraphPage::OutputGain, GraphPage::Limiter};
    const auto pick = [&image](int i) { return int(image.byte(ImageOffset::imageTrailer + i)); };
    GraphSelection selection;
    selection.pickedOutput = pick(1) % ProgramImage::OutputCount;
    selection.selectedOutput = LinkGroups::leadOutput(image.linkMask(selection.pickedOutput));
    selection.selectedInput = pick(2) % ProgramImage::InputCount;
    GraphHighlight highlight;
    highlight.inputBand = pick(3) % 13 - 1;
    highlight.outputBand = pick(4) % 5 - 1;
    const BandActiveFlags flags = BandActiveFlags::fromImage(image);

    static ResponseGraph graph;
    graph.refresh(pages[pick(0) % 8], image, flags, selection, highlight);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    scratch = new QTemporaryDir;
    if (!scratch->isValid())
        broken("no scratch folder");
    filePath = scratch->filePath(QStringLiteral("fuzz.kvr"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    {
        QFile f(filePath);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            broken("cannot write the scratch file");
    }

    ProgramImage before;
    before.resetToDefaults();
    ProgramImage image = before;
    const ConfigFile::LoadResult r = ConfigFile::load(filePath, image);
    if (!r.ok()) {
        if (!(image == before))
            broken("a refused file changed the image");
        if (size == size_t(ProgramImage::Size))
            broken("a file of the right length was refused");
        return 0;
    }
    if (size != size_t(ProgramImage::Size))
        broken("a file of the wrong length was taken");

    // After the range check every field is in range: a second check finds
    // nothing to correct (programId above 50 is only ever reported).
    ProgramImage again = image;
    QList<RangeCorrection> left;
    again.checkRanges(&left);
    for (const RangeCorrection &c : left)
        if (!c.kept)
            broken("the range check left a field out of range");
    if (r.dataError != !r.corrections.isEmpty())
        broken("data error and corrections disagree");

    allCurves(image);
    drawGraph(image);

    ProgramImage raw;
    if (!raw.assign(bytes))
        broken("674 bytes not taken as they are");
    allCurves(raw);
    return 0;
}
