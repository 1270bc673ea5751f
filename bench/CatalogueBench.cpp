// "Custom Configuration" as the operator sees it: from the moment the
// deferred action runs until the dialog shows its list painted, with a
// catalogue of many entries. The 50 ms deferral after the click comes on
// top. Prints the times of each run and their median.
//
//     corvane-bench-catalogue [ENTRIES] [RUNS]      default 200 entries, 15 runs
//
// Run it on the platform to be measured, e.g. QT_QPA_PLATFORM=offscreen or
// under Xvfb with DISPLAY set.

#include "files/Catalogue.h"
#include "link/LinkObserver.h"
#include "model/ProgramImage.h"
#include "ui/dialogs/CustomConfigurationDialog.h"
#include "ui/main/CustomConfigurationActions.h"
#include "ui/main/UserPrompts.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>

namespace {

// Notes when the list's rows were first painted.
class PaintWatch : public QObject
{
public:
    bool painted = false;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(watched, event);
    }
};

// Shows the dialog, waits for the list to be painted, takes the time and
// closes it.
class TimingPrompts : public UserPrompts
{
public:
    QElapsedTimer *clock = nullptr;
    qint64 shownAt = -1;
    int rows = 0;
    int execDialog(QDialog &dialog) override
    {
        auto *catalogue = qobject_cast<CustomConfigurationDialog *>(&dialog);
        if (!catalogue)
            return QDialog::Rejected;
        PaintWatch watch;
        catalogue->list()->viewport()->installEventFilter(&watch);
        catalogue->show();
        while (!watch.painted)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        shownAt = clock->nsecsElapsed();
        rows = catalogue->list()->topLevelItemCount();
        catalogue->reject();
        return QDialog::Rejected;
    }
    void showMessage(QWidget *, Icon, const QString &, const QString &text) override
    {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int entries = args.size() > 1 ? args[1].toInt() : 200;
    const int runs = args.size() > 2 ? args[2].toInt() : 15;

    QTemporaryDir base;
    const QString folder = Catalogue::entryFolder(base.path());
    QDir().mkpath(folder);
    ProgramImage image;
    const QByteArray bytes = image.toByteArray();
    for (int i = 0; i < entries; ++i) {
        QFile f(
            folder
            + QStringLiteral("/Venue %1 setup with a long description heretovplant").arg(i, 3, 10, QLatin1Char('0')));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "cannot write the catalogue\n");
            return 1;
        }
    }

    LinkObserver status;
    TimingPrompts prompts;
    QWidget owner;
    CustomConfigurationActions actions(
        &owner, image, prompts, status, [] {}, base.path());

    QList<double> times;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer clock;
        prompts.clock = &clock;
        clock.start();
        actions.showCatalogue();
        times << prompts.shownAt / 1e6;
        std::printf("run %2d: %d rows shown after %.2f ms\n", run + 1, prompts.rows, times.last());
    }
    std::sort(times.begin(), times.end());
    std::printf("%d entries, platform %s: median %.2f ms, fastest %.2f ms, slowest %.2f ms "
                "(first run included; the 50 ms deferral comes on top)\n",
                entries, qPrintable(QApplication::platformName()), times[times.size() / 2], times.first(),
                times.last());
    return 0;
}
