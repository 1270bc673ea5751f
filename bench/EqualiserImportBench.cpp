// The import of a filter text from the graph's menu into IN-1 of the
// program's window, connected to the virtual device on a pseudo-terminal,
// paced like a 19200 baud line.
//
//     corvane-bench-eqimport [runs]       (default 5) time of an import of
//                                         ten filters, with the number of
//                                         commands sent and the ratio to
//                                         their fixed waits
//     corvane-bench-eqimport --shot menu FILE
//     corvane-bench-eqimport --shot overlay FILE
//     corvane-bench-eqimport --shot compare FILE
//     corvane-bench-eqimport --shot import FILE
//     corvane-bench-eqimport --shot preview FILE
//                                         the graph's menu on the IN-1 page,
//                                         the comparison with a file, the
//                                         window after an offline import into
//                                         IN-1, or the preview of an import
//                                         of fourteen filters into IN-1, as a
//                                         picture of the screen
//
// Each band command waits 50 ms before it is written and 60 ms for the
// echo: those fixed waits are what the import cannot do without while it
// sends band by band. The preview is applied at once, without switching
// PEQ on, so that only band commands are sent. Run --shot under a display (e.g. Xvfb); the timing
// runs under any platform (QT_QPA_PLATFORM=offscreen).

#include "BenchWindow.h"
#include "ShotFile.h"
#include "SimulatorHost.h"

#include "files/ConfigFile.h"
#include "link/CommandExchange.h"
#include "link/ConnectSequence.h"
#include "model/ProgramImage.h"
#include "ui/dialogs/EqImportPreview.h"
#include "ui/main/GraphMenu.h"
#include "ui/main/MainWindow.h"
#include "ui/main/Skin.h"
#include "ui/main/UserPrompts.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>

namespace {

constexpr int DeviceNumber = 1;

const char *const TenFilters = "Filter Settings file\n"
                               "\n"
                               "Equaliser: Generic\n"
                               "Filter  1: ON  PK       Fc   31.5 Hz  Gain  -6.0 dB  Q  5.00\n"
                               "Filter  2: ON  PK       Fc   63.0 Hz  Gain  -4.5 dB  Q  4.00\n"
                               "Filter  3: ON  LSC      Fc   80.0 Hz  Gain   3.0 dB\n"
                               "Filter  4: ON  PK       Fc    125 Hz  Gain  -3.5 dB  Q  2.50\n"
                               "Filter  5: ON  NO       Fc    250 Hz  Q  8.00\n"
                               "Filter  6: ON  PK       Fc    500 Hz  Gain   2.0 dB  Q  1.40\n"
                               "Filter  7: ON  BP       Fc   1000 Hz  Q  1.00\n"
                               "Filter  8: ON  PK       Fc   2000 Hz  Gain  -2.5 dB  Q  3.00\n"
                               "Filter  9: ON  HSC      Fc   6300 Hz  Gain  -1.5 dB\n"
                               "Filter 10: ON  PK       Fc  12500 Hz  Gain   1.0 dB  Q  0.70\n";

// More filters than the bands of an input: the preview shows the fit.
const char *const FourteenFilters = "Filter  1: ON  PK  Fc   28 Hz  Gain  -4.0 dB  Q  4.0\n"
                                    "Filter  2: ON  PK  Fc   45 Hz  Gain  -6.5 dB  Q  5.0\n"
                                    "Filter  3: ON  PK  Fc   70 Hz  Gain   2.5 dB  Q  2.0\n"
                                    "Filter  4: ON  PK  Fc  110 Hz  Gain  -5.0 dB  Q  6.0\n"
                                    "Filter  5: ON  PK  Fc  160 Hz  Gain   3.0 dB  Q  3.0\n"
                                    "Filter  6: ON  PK  Fc  240 Hz  Gain  -3.0 dB  Q  4.0\n"
                                    "Filter  7: ON  PK  Fc  380 Hz  Gain   1.5 dB  Q  1.5\n"
                                    "Filter  8: ON  PK  Fc  600 Hz  Gain  -2.0 dB  Q  2.5\n"
                                    "Filter  9: ON  PK  Fc  950 Hz  Gain   2.0 dB  Q  3.0\n"
                                    "Filter 10: ON  PK  Fc 1500 Hz  Gain  -2.5 dB  Q  4.0\n"
                                    "Filter 11: ON  PK  Fc 2400 Hz  Gain   1.0 dB  Q  2.0\n"
                                    "Filter 12: ON  PK  Fc 3800 Hz  Gain  -3.5 dB  Q  5.0\n"
                                    "Filter 13: ON  PK  Fc 6000 Hz  Gain   2.0 dB  Q  1.0\n"
                                    "Filter 14: ON  HSC Fc 9000 Hz  Gain  -2.0 dB\n";

// "Apply" in the import's preview, PEQ left as it is.
int applyPreview(QDialog &dialog)
{
    auto *preview = qobject_cast<EqImportPreview *>(&dialog);
    if (!preview)
        return int(QDialog::Rejected);
    preview->peqOnBox()->setChecked(false);
    return int(QDialog::Accepted);
}

// Answers the window's questions: the queued paths, messages kept, dialogs
// handed to a function (shown for a picture) or rejected.
class BenchPrompts : public UserPrompts
{
public:
    QString path;
    QStringList messages;
    std::function<int(QDialog &)> onDialog;

    QString chooseOpenFile(QWidget *) override { return path; }
    QString chooseSaveFile(QWidget *) override { return path; }
    FileChoice chooseFile(QWidget *, const FileRequest &) override { return {path, 0}; }
    void showMessage(QWidget *, Icon, const QString &, const QString &text) override { messages << text; }
    int execDialog(QDialog &dialog) override { return onDialog ? onDialog(dialog) : int(QDialog::Rejected); }
};

struct Bench {
    QTemporaryDir dir;
    SimulatorHost host{HostOptions{.deviceId = DeviceNumber, .pacing = true}};
    std::atomic<int> bandCommands{0};
    ProgramImage image;
    BenchPrompts prompts;
    std::unique_ptr<MainWindow> window;

    bool start(bool connect)
    {
        host.setLogSink([this](const QDateTime &, const LogEntry &entry) {
            if (entry.format().startsWith(QLatin1String("<- (01$021")))
                ++bandCommands;
        });
        if (!openBenchWindow(host, image, prompts, window, connect, DeviceNumber))
            return false;
        // IN-1's equaliser page.
        QWidget *cell = window->findChild<QWidget *>(QStringLiteral("cell1101"));
        QTest::mouseClick(cell, Qt::LeftButton, {}, cell->rect().center());
        return true;
    }

    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString p = dir.filePath(name);
        QFile f(p);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
        return p;
    }

    // Takes a picture of the screen around `widget`.
    static bool grab(QWidget *widget, const QString &file, QRect area = {})
    {
        if (area.isNull())
            area = widget->frameGeometry();
        area.adjust(-10, -10, 10, 10);
        const QPixmap shot = widget->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
        if (!saveShot(shot, file))
            return false;
        std::printf("%s\n", qPrintable(file));
        return true;
    }
};

int measure(int runs)
{
    Bench b;
    if (!b.start(true))
        return 1;
    b.prompts.path = b.writeFile(QStringLiteral("ten.txt"), TenFilters);
    b.prompts.onDialog = applyPreview;
    const int waitMs = CommandExchange::SettleWaitMs + CommandExchange::ReplyWaitMs;
    std::printf("import of 10 filters into IN-1 while connected (paced line), %d runs\n", runs);
    std::printf("%5s %9s %10s %12s %8s\n", "run", "commands", "total ms", "waits ms", "ratio");
    QList<double> ratios;
    for (int r = 0; r < runs; ++r) {
        QTest::qWait(300); // meter polls run between imports, as in use
        b.bandCommands = 0;
        const qsizetype messages = b.prompts.messages.size();
        QElapsedTimer clock;
        clock.start();
        b.window->graphMenu().importEqualiser();
        const qint64 ms = clock.elapsed();
        QTest::qWait(50);
        const int commands = b.bandCommands;
        if (b.prompts.messages.size() != messages + 1
            || !b.prompts.messages.constLast().contains(QLatin1String("Sent to the device: "))) {
            std::fprintf(stderr, "the import did not reach the device: %s\n",
                         qPrintable(b.prompts.messages.value(b.prompts.messages.size() - 1)));
            return 1;
        }
        const double waits = double(commands) * waitMs;
        ratios << double(ms) / waits;
        std::printf("%5d %9d %10lld %12.0f %8.3f\n", r + 1, commands, ms, waits, ratios.constLast());
        std::fflush(stdout);
    }
    std::sort(ratios.begin(), ratios.end());
    std::printf("median ratio to the fixed waits (%d ms per command): %.3f\n", waitMs, ratios[ratios.size() / 2]);
    b.window->device().disconnectDevice();
    return 0;
}

int shoot(const QString &name, const QString &file)
{
    Bench b;
    if (!b.start(false))
        return 1;
    QWidget *graph = b.window->findChild<QWidget *>(QStringLiteral("graph1259"));
    if (name == QLatin1String("menu")) {
        QTest::qWait(300);
        b.window->graphMenu().popup(graph->mapToGlobal(QPoint(260, 90)));
        QMenu *menu = b.window->graphMenu().menu();
        QTest::qWait(400);
        const QRect area = b.window->frameGeometry().united(menu->geometry());
        const bool ok = Bench::grab(menu, file, area);
        menu->hide();
        return ok ? 0 : 1;
    }
    if (name == QLatin1String("overlay")) {
        // All outputs, both inputs and the sum of the picked output's
        // source under the shown channel.
        QTest::qWait(300);
        GraphMenu &menu = b.window->graphMenu();
        menu.showOutputsAction()->trigger();
        menu.showInputsAction()->trigger();
        menu.showSumAction()->trigger();
        QTest::qWait(400);
        return Bench::grab(b.window.get(), file) ? 0 : 1;
    }
    if (name == QLatin1String("compare")) {
        ProgramImage other = b.image;
        other.setOutGain(2, 190);
        other.setInputBand(0, 3, PeqBand{1, 57, 14, 40});
        other.setLimiterIndex(4, 12);
        other.setProgramName("Hall, evening");
        const QString kvr = b.dir.filePath(QStringLiteral("hall.kvr"));
        if (!ConfigFile::save(kvr, other).ok())
            return 1;
        b.prompts.path = kvr;
        bool ok = false;
        b.prompts.onDialog = [&](QDialog &dialog) {
            dialog.move(b.window->pos() + QPoint(120, 120));
            dialog.show();
            QTest::qWait(500);
            ok = Bench::grab(&dialog, file);
            return int(QDialog::Accepted);
        };
        b.window->graphMenu().compareWithFile();
        return ok ? 0 : 1;
    }
    if (name == QLatin1String("import")) {
        b.image.setPeqOn(0, 1);
        b.prompts.path = b.writeFile(QStringLiteral("ten.txt"), TenFilters);
        b.prompts.onDialog = applyPreview;
        b.window->graphMenu().importEqualiser();
        QTest::qWait(400);
        return Bench::grab(b.window.get(), file) ? 0 : 1;
    }
    if (name == QLatin1String("preview")) {
        b.prompts.path = b.writeFile(QStringLiteral("room-left.txt"), FourteenFilters);
        bool ok = false;
        b.prompts.onDialog = [&](QDialog &dialog) {
            dialog.move(b.window->pos() + QPoint(80, 60));
            dialog.show();
            QTest::qWait(500);
            ok = Bench::grab(&dialog, file);
            return int(QDialog::Rejected);
        };
        b.window->graphMenu().importEqualiser();
        return ok ? 0 : 1;
    }
    std::fprintf(stderr, "unknown picture %s (menu, overlay, compare, import, preview)\n", qPrintable(name));
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 4 && args[1] == QLatin1String("--shot")) {
        Skin::apply(app, Skin::loadFromTemporaryFile()); // the program's own look
        return shoot(args[2], args[3]);
    }
    return measure(args.size() >= 2 ? qMax(1, args[1].toInt()) : 5);
}
