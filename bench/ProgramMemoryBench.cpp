// The program list against the virtual device on a pseudo-terminal, paced
// like a 19200 baud line.
//
//     corvane-bench-programlist                 time of a whole listing, as a
//                                               ratio to the line's own time
//     corvane-bench-programlist --runs 5        more runs per device
//     corvane-bench-programlist --shot NAME FILE
//                                               shows one program memory dialog
//                                               against the virtual device and
//                                               saves a picture of the screen
//
// NAME: list, restore, restore-editing, protection, recalllock, delete,
// deviceinfo. Run --shot under a display (e.g. Xvfb); the timing runs under
// any platform (QT_QPA_PLATFORM=offscreen).
//
// The line's time of a listing is what its characters need at 1920 a second:
// 51 requests of 7 characters and their replies (308 characters for a used
// slot, 6 for an empty one).

#include "ShotFile.h"
#include "SimulatorHost.h"

#include "link/DeviceController.h"
#include "link/DeviceSession.h"
#include "link/LinkObserver.h"
#include "link/SerialPortLink.h"
#include "link/Waiter.h"
#include "model/ProgramImage.h"
#include "ui/controls/HandCursorPicture.h"
#include "ui/controls/OwnerDrawListBox.h"
#include "ui/dialogs/DeleteProgramDialog.h"
#include "ui/dialogs/DeviceInfoDialog.h"
#include "ui/dialogs/DialogPrompts.h"
#include "ui/dialogs/ProgramListDialog.h"
#include "ui/dialogs/ProtectionDialog.h"
#include "ui/dialogs/RecallLockDialog.h"
#include "ui/dialogs/RestoreProgramDialog.h"
#include "ui/main/Skin.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>
#include <functional>

namespace {

constexpr int DeviceNumber = 1;

// Message boxes are not shown; "Program List Over" ends the wait.
class QuietPrompts : public DialogPrompts
{
public:
    std::function<void(const QString &)> onMessage;
    void showMessage(QWidget *, Icon, const QString &, const QString &text) override
    {
        if (onMessage)
            onMessage(text);
    }
    int execDialog(QDialog &) override { return QDialog::Rejected; }
};

// A device whose slots 002 .. `lastUsed` hold programs (001 always holds
// the factory program).
DeviceState deviceWith(int lastUsed, int protectedSlot = -1)
{
    DeviceState s = DeviceState::factory();
    for (int slot = 2; slot <= lastUsed; ++slot) {
        ProgramImage p = s.current;
        p.setProgramId(slot);
        p.setProgramName("Program " + QByteArray::number(slot));
        p.setProgramInfo("Stored for the bench, slot " + QByteArray::number(slot));
        p.setByte(ImageOffset::writeProtect, slot == protectedSlot ? 1 : 0);
        p.setByte(ImageOffset::recallLock, slot % 3 == 0 ? 1 : 0);
        s.programSlots[size_t(slot)].used = true;
        s.programSlots[size_t(slot)].image = p;
    }
    return s;
}

double lineMs(const DeviceState &state)
{
    qint64 characters = 0;
    for (const ProgramSlot &slot : state.programSlots)
        characters += 7 + (slot.used ? 308 : 6);
    return double(characters) * 1000.0 / 1920.0;
}

// A session as the main window holds it: the device's port path, its id.
struct Session {
    SerialPortLink mainLink;
    BlockingWaiter waiter;
    DeviceSession session;
    LinkObserver observer;
    ProgramImage image;
    QuietPrompts prompts;
    SlotStatusTable slotStatus{};
    ProgramMemoryContext context{mainLink, waiter, session, observer, image, prompts, slotStatus};

    explicit Session(const QString &path)
    {
        session.deviceId = DeviceSession::deviceIdText(DeviceNumber);
        session.portIndex = 0;
        session.connected = true;
        context.portPath = [path] { return path; };
    }
};

qint64 timeOneListing(const QString &path)
{
    Session s(path);
    QEventLoop loop;
    bool over = false;
    s.prompts.onMessage = [&](const QString &text) {
        over = text == QLatin1String("Program List Over");
        loop.quit();
    };
    QElapsedTimer clock;
    clock.start();
    ProgramListDialog dialog(s.context);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    const qint64 ms = clock.elapsed();
    return over && dialog.list()->topLevelItemCount() == 51 ? ms : -1;
}

int measure(int runs)
{
    struct Case {
        const char *name;
        int lastUsed;
    };
    const Case cases[]
        = {{"factory state (1 slot used)", 1}, {"half used (25 slots)", 25}, {"all used (50 slots)", 50}};
    std::printf("%-30s %10s %10s %10s %8s\n", "device", "line ms", "best ms", "median ms", "ratio");
    for (const Case &c : cases) {
        const DeviceState state = deviceWith(c.lastUsed);
        SimulatorHost host(HostOptions{.deviceId = DeviceNumber, .pacing = true});
        QString error;
        if (!host.start(&error)) {
            std::fprintf(stderr, "simulator: %s\n", qPrintable(error));
            return 1;
        }
        host.setState(state);
        QList<qint64> times;
        for (int r = 0; r < runs; ++r) {
            const qint64 ms = timeOneListing(host.portPath());
            if (ms < 0) {
                std::fprintf(stderr, "the listing did not complete\n");
                return 1;
            }
            times.append(ms);
        }
        std::sort(times.begin(), times.end());
        const double line = lineMs(state);
        const qint64 median = times[times.size() / 2];
        std::printf("%-30s %10.0f %10lld %10lld %8.3f\n", c.name, line, times.first(), median, double(median) / line);
        std::fflush(stdout);
        host.stop();
    }
    return 0;
}

// Shows one dialog against the virtual device, waits until it has settled
// and saves a picture of the screen.
int shoot(const QString &name, const QString &file)
{
    SimulatorHost host(HostOptions{.deviceId = DeviceNumber, .pacing = true});
    QString error;
    if (!host.start(&error)) {
        std::fprintf(stderr, "simulator: %s\n", qPrintable(error));
        return 1;
    }
    DeviceState state = deviceWith(9, 4);
    state.current = state.programSlots[5].image;
    host.setState(state);

    Session s(host.portPath());
    LinkObserver observer;
    DeviceController controller(s.mainLink, s.waiter, s.session, s.image, observer);
    ConnectRequest request;
    request.deviceNumber = DeviceNumber;
    request.portPath = host.portPath();
    request.requestMeters = false;
    if (controller.connectDevice(request).outcome != ConnectSequence::Outcome::Connected) {
        std::fprintf(stderr, "could not connect to the virtual device\n");
        return 1;
    }

    std::unique_ptr<QDialog> dialog;
    std::function<bool()> settled = [] { return true; };
    if (name == QLatin1String("list")) {
        bool over = false;
        s.prompts.onMessage = [&over](const QString &) { over = true; };
        auto *list = new ProgramListDialog(s.context);
        dialog.reset(list);
        settled = [&over, list] {
            if (over && list->list()->selectedItems().isEmpty())
                list->list()->setCurrentItem(list->list()->topLevelItem(5));
            return over;
        };
    } else if (name == QLatin1String("restore") || name == QLatin1String("restore-editing")) {
        auto *restore = new RestoreProgramDialog(s.context);
        if (name == QLatin1String("restore-editing"))
            restore->startEditing();
        dialog.reset(restore);
    } else if (name == QLatin1String("protection")) {
        dialog = std::make_unique<ProtectionDialog>(true);
    } else if (name == QLatin1String("recalllock")) {
        dialog = std::make_unique<RecallLockDialog>(false);
    } else if (name == QLatin1String("delete")) {
        dialog = std::make_unique<DeleteProgramDialog>();
    } else if (name == QLatin1String("deviceinfo")) {
        dialog = std::make_unique<DeviceInfoDialog>(s.context);
    } else {
        std::fprintf(stderr, "unknown dialog %s\n", qPrintable(name));
        return 2;
    }
    dialog->move(20, 20);
    dialog->show();
    if (!QTest::qWaitForWindowExposed(dialog.get()))
        return 1;
    QElapsedTimer clock;
    clock.start();
    while (!settled() && clock.elapsed() < 30000)
        QTest::qWait(50);
    QTest::qWait(300);
    const QRect frame = dialog->frameGeometry().adjusted(-10, -10, 10, 10);
    const QPixmap shot = dialog->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    if (!saveShot(shot, file))
        return 1;
    std::printf("%s: %dx%d\n", qPrintable(file), dialog->width(), dialog->height());
    dialog.reset();
    host.stop();
    return 0;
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
    int runs = 3;
    if (args.size() >= 3 && args[1] == QLatin1String("--runs"))
        runs = qMax(1, args[2].toInt());
    return measure(runs);
}
