// How closely real filter texts come out in the device's bands.
//
//     corvane-bench-eqfit [FOLDER] [--runs N] [--quiet]
//
// Reads every .txt under FOLDER (by default the real texts kept with the
// tests), keeps those whose filters are all peaking or shelves, and imports
// each into IN-1 (11 bands) and into Output-A (3 bands) of a fresh program.
// Prints per text the RMS difference in dB between the bands and the text's
// response, then: texts refused, median RMS into the input for texts of up
// to 11 filters and of more, median RMS into the output, the ratio of the
// output fit to keeping the 3 filters with the most energy, and the median
// time to fit a 20-filter text into 11 bands over N runs (default 9).

#include "files/BoundedFile.h"
#include "files/EqBandSnap.h"
#include "files/EqChannel.h"
#include "files/EqFilterText.h"
#include "files/EqFit.h"
#include "files/EqImport.h"
#include "model/ProgramImage.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double median(std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

bool onlyPeaksAndShelves(const EqFilterList &list)
{
    if (list.filters.isEmpty())
        return false;
    for (const EqFilter &f : list.filters)
        if (f.bandType != EqBandType::Peaking && !EqBandType::isShelf(f.bandType))
            return false;
    return true;
}

// The 3 filters of the text with the most energy over the fit's points,
// each snapped on its own.
double strongestThreeRms(const EqFilterList &list)
{
    const std::vector<double> &f = EqFit::frequencies();
    std::vector<std::pair<double, int>> energy;
    for (int i = 0; i < list.filters.size(); ++i) {
        double e = 0.0;
        for (const double hz : f) {
            const double db = EqFit::filterDb(list.filters[i], hz);
            e += db * db;
        }
        energy.emplace_back(e, i);
    }
    std::sort(energy.begin(), energy.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QList<PeqBand> bands;
    for (size_t k = 0; k < energy.size() && k < 3; ++k)
        bands.append(EqBandSnap::snap(list.filters[energy[k].second], PeqBand{}));
    return EqFit::compare(EqFit::bandsCurve(bands), EqFit::textCurve(list.filters)).rmsDb;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString folder = QStringLiteral(CORVANE_FILTER_TEXTS);
    int runs = 9;
    bool quiet = false;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--runs") && i + 1 < args.size())
            runs = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--quiet"))
            quiet = true;
        else
            folder = args[i];
    }

    QStringList paths;
    QDirIterator it(folder, {QStringLiteral("*.txt")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << it.next();
    paths.sort();

    int texts = 0;
    int refusedInput = 0;
    int refusedOutput = 0;
    std::vector<double> smallInput, largeInput, output, ratios, strongest;
    QStringList twenty;
    for (const QString &path : std::as_const(paths)) {
        const BoundedFile::Result read = BoundedFile::read(path, EqFilterText::MaxBytes, QStringLiteral("a filter text"));
        if (!read.ok())
            continue;
        const EqFilterList list = EqFilterText::read(read.bytes);
        if (!onlyPeaksAndShelves(list))
            continue;
        ++texts;
        const QString name = QDir(folder).relativeFilePath(path);
        if (list.filters.size() == 20 && !list.refused())
            twenty << path;
        const EqImportResult in = EqImport::apply(ProgramImage(), EqChannel::input(0), list);
        const EqImportResult out = EqImport::apply(ProgramImage(), EqChannel::output(0), list);
        const bool inRefused = in.outcome == EqImportResult::Outcome::Refused;
        const bool outRefused = out.outcome == EqImportResult::Outcome::Refused;
        refusedInput += inRefused ? 1 : 0;
        refusedOutput += outRefused ? 1 : 0;
        if (!inRefused)
            (list.filters.size() <= 11 ? smallInput : largeInput).push_back(in.quality.rmsDb);
        double three = 0.0;
        if (!outRefused) {
            output.push_back(out.quality.rmsDb);
            three = strongestThreeRms(list);
            strongest.push_back(three);
            if (three > 0.0)
                ratios.push_back(out.quality.rmsDb / three);
        }
        if (!quiet)
            std::printf("%2lld filters  in %s  out %s  strongest-3 %6.2f  %s\n", qlonglong(list.filters.size()),
                        inRefused ? "refused" : qPrintable(QString::asprintf("%6.3f", in.quality.rmsDb)),
                        outRefused ? "refused" : qPrintable(QString::asprintf("%6.3f", out.quality.rmsDb)), three,
                        qPrintable(name));
    }

    std::printf("\ntexts with only peaking and shelf filters: %d\n", texts);
    std::printf("refused: %d into IN-1, %d into Output-A\n", refusedInput, refusedOutput);
    std::printf("median RMS into IN-1, up to 11 filters (%zu texts): %.3f dB\n", smallInput.size(), median(smallInput));
    std::printf("median RMS into IN-1, more than 11 filters (%zu texts): %.3f dB\n", largeInput.size(),
                median(largeInput));
    std::printf("median RMS into Output-A, 3 bands (%zu texts): %.3f dB\n", output.size(), median(output));
    std::printf("against the 3 filters with the most energy: median of the ratios %.3f, ratio of the medians %.3f\n",
                median(ratios), median(strongest) > 0.0 ? median(output) / median(strongest) : 0.0);

    // The time to fit each 20-filter text into 11 bands.
    std::vector<double> times;
    for (const QString &path : std::as_const(twenty)) {
        const EqFilterList list = EqFilterText::read(BoundedFile::read(path, EqFilterText::MaxBytes, QString()).bytes);
        for (int r = 0; r < runs; ++r) {
            QElapsedTimer timer;
            timer.start();
            const EqImportResult in = EqImport::apply(ProgramImage(), EqChannel::input(0), list);
            times.push_back(double(timer.nsecsElapsed()) / 1e9);
            if (in.outcome == EqImportResult::Outcome::Refused)
                break;
        }
    }
    std::printf("fit of a 20-filter text into 11 bands (%lld texts x %d runs): median %.3f s, slowest %.3f s\n",
                qlonglong(twenty.size()), runs, median(times),
                times.empty() ? 0.0 : *std::max_element(times.begin(), times.end()));
    return 0;
}
