// No checked wrappers around open64: the test puts its own in front of the
// C library's to see where the skin file goes.
#undef _FORTIFY_SOURCE

#include "RecordingPrompts.h"
#include "TestSettings.h"

#include "link/PortMap.h"
#include "model/ProgramImage.h"
#include "ui/dialogs/ExitConfirmDialog.h"
#include "ui/main/AnimatedCursor.h"
#include "ui/main/Application.h"
#include "ui/main/BackdropSetting.h"
#include "ui/main/BackdropWindow.h"
#include "ui/main/MainWindow.h"
#include "ui/main/Skin.h"
#include "ui/main/TonePlayer.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <atomic>
#include <cstdarg>
#include <memory>
#include <mutex>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>

// Files opened for writing while the test watches: the path and the
// permissions of the folder it lies in at that moment.
namespace OpenWatch {

struct Created {
    QString path;
    mode_t folderMode = 0;
};

std::atomic<bool> watching{false};
std::mutex mutex;
QList<Created> created;

void start()
{
    std::lock_guard<std::mutex> lock(mutex);
    created.clear();
    watching = true;
}

QList<Created> stop()
{
    watching = false;
    std::lock_guard<std::mutex> lock(mutex);
    return created;
}

} // namespace OpenWatch

namespace OpenWatch {

using Open = int (*)(const char *, int, ...);

int openAndNote(const char *name, const char *path, int flags, va_list args)
{
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE))
        mode = va_arg(args, mode_t);
    const auto real = reinterpret_cast<Open>(dlsym(RTLD_NEXT, name));
    const int fd = real(path, flags, mode);
    if (watching && fd >= 0 && (flags & O_ACCMODE) != O_RDONLY) {
        Created c;
        c.path = QString::fromLocal8Bit(path);
        struct stat folder { };
        if (::stat(QFileInfo(c.path).absolutePath().toLocal8Bit().constData(), &folder) == 0)
            c.folderMode = folder.st_mode & 07777;
        std::lock_guard<std::mutex> lock(mutex);
        created << c;
    }
    return fd;
}

} // namespace OpenWatch

// Every file the toolkit opens goes through here (whichever of the two
// names it calls); files opened for writing are noted while the test
// watches.
extern "C" int open64(const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const int fd = OpenWatch::openAndNote("open64", path, flags, args);
    va_end(args);
    return fd;
}

extern "C" int open(const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const int fd = OpenWatch::openAndNote("open", path, flags, args);
    va_end(args);
    return fd;
}

namespace {

// Every file below `root` called "lume.smf".
QStringList skinFilesBelow(const QString &root)
{
    QStringList found;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (QFileInfo(path).fileName() == QLatin1String(Skin::FileName))
            found << path;
    }
    return found;
}

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

QString resourceSkin()
{
    QFile f(QStringLiteral(":/skins/Dialog.qss"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

QString settingsText()
{
    QFile f(PortMap::userSettings()->fileName());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

void removeBackdropSetting()
{
    auto settings = PortMap::userSettings();
    settings->remove(QStringLiteral("backdrop"));
    settings->sync();
}

// Temporarily points the system's temporary folder somewhere else.
class TempFolderOverride
{
public:
    explicit TempFolderOverride(const QString &path)
        : m_had(qEnvironmentVariableIsSet("TMPDIR"))
        , m_old(qgetenv("TMPDIR"))
    {
        qputenv("TMPDIR", path.toLocal8Bit());
    }
    ~TempFolderOverride()
    {
        if (m_had)
            qputenv("TMPDIR", m_old);
        else
            qunsetenv("TMPDIR");
    }

private:
    bool m_had;
    QByteArray m_old;
};

struct Tone {
    int samples = 0;
    int zeroCrossings = 0;
};

// The tones in 16-bit mono samples: runs of sound parted by silence (at
// least `gap` zero samples in a row).
QList<Tone> tonesIn(const QByteArray &pcm, int gap)
{
    QList<Tone> tones;
    const int n = int(pcm.size() / 2);
    int zeros = gap; // silence before the first sample
    int first = -1;
    int last = -1;
    int lastSign = 0;
    int crossings = 0;
    const auto finish = [&] {
        if (first >= 0)
            tones << Tone{last - first + 1, crossings};
    };
    for (int i = 0; i < n; ++i) {
        const qint16 v = qFromLittleEndian<qint16>(pcm.constData() + 2 * i);
        if (v == 0) {
            ++zeros;
            continue;
        }
        if (zeros >= gap) { // a new tone
            finish();
            first = i;
            crossings = 0;
            lastSign = 0;
        }
        zeros = 0;
        last = i;
        const int sign = v > 0 ? 1 : -1;
        if (lastSign != 0 && sign != lastSign)
            ++crossings;
        lastSign = sign;
    }
    finish();
    return tones;
}

QImage cursorImage(const QCursor &cursor)
{
    return cursor.pixmap().toImage();
}

// The pointer comes over a window, or goes away from it, as the window
// system reports it.
void pointerEnters(QWidget &window)
{
    const QPointF at = QRectF(window.rect()).center();
    QEnterEvent enter(at, at, window.mapToGlobal(at));
    QApplication::sendEvent(&window, &enter);
}

void pointerLeaves(QWidget &window)
{
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&window, &leave);
}

// Notes each pointer change on a window: the animation's frame then, when
// it came, and whether the window shows that frame's picture.
class CursorWatch : public QObject
{
public:
    CursorWatch(QWidget &window, const AnimatedCursor &cursor)
        : m_window(window)
        , m_cursor(cursor)
    {
        m_clock.start();
        window.installEventFilter(this);
    }

    QList<int> frames;
    QList<qint64> times;
    QList<bool> matches;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // One change may be announced more than once.
        if (watched == &m_window && event->type() == QEvent::CursorChange && m_cursor.isRunning()
            && (frames.isEmpty() || frames.last() != m_cursor.frame())) {
            frames << m_cursor.frame();
            times << m_clock.elapsed();
            matches << (cursorImage(m_window.cursor()) == cursorImage(m_cursor.frames()[m_cursor.frame()]));
        }
        return false;
    }

private:
    QWidget &m_window;
    const AnimatedCursor &m_cursor;
    QElapsedTimer m_clock;
};

} // namespace

// The pieces of the program's shell: the skin, the backdrop and its
// setting, the tones and the animated pointer.
class TestShell : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void skinGoesThroughAPrivateFolder();
    void skinIgnoresAPlantedFile();
    void skinWithoutATemporaryFolderIsEmpty();

    void backdropSettingRoundTrip();
    void backdropCoversTheScreenAndFadesIn();
    void backdropFindsTheMainWindowByItsCaption();
    void showDesktopTogglesTwice_data();
    void showDesktopTogglesTwice();
    void showDesktopKeepsTheWindowRunning();
    void noBackdropLeavesTheButtonAlone();

    void toneSamples_data();
    void toneSamples();
    void tonesPlayWithoutAudioDevice();

    void animatedCursorStepsAndStops();
    void mainWindowRunsTheAnimatedCursor();

    void startArguments_data();
    void startArguments();

    // Last: it gives the application the program's look for good.
    void applicationRunsUntilExitIsConfirmed();

private:
    QTemporaryDir m_config;
};

void TestShell::initTestCase()
{
    Q_INIT_RESOURCE(resources);
    QVERIFY(m_config.isValid());
    // Never the operator's own settings.
    keepSettingsIn(m_config.path());
    QVERIFY(PortMap::userSettings()->fileName().startsWith(m_config.path()));
}

void TestShell::cleanup()
{
    removeBackdropSetting();
}

void TestShell::skinGoesThroughAPrivateFolder()
{
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const bool leftInSystemTemp = QFile::exists(QDir(QDir::tempPath()).filePath(QLatin1String(Skin::FileName)));
    QString sheet;
    QList<OpenWatch::Created> created;
    {
        TempFolderOverride tmp(temp.path());
        OpenWatch::start();
        sheet = Skin::loadFromTemporaryFile();
        created = OpenWatch::stop();
    }

    QVERIFY(!sheet.isEmpty());
    QCOMPARE(sheet, resourceSkin());

    // Written once, as "lume.smf", in a folder of its own below the
    // temporary folder that only this user can enter.
    QCOMPARE(created.size(), 1);
    const QFileInfo file(created[0].path);
    QCOMPARE(file.fileName(), QStringLiteral("lume.smf"));
    const QString folder = file.absolutePath();
    QVERIFY2(folder != QDir(temp.path()).absolutePath(), qPrintable(folder));
    QCOMPARE(QFileInfo(folder).absolutePath(), QDir(temp.path()).absolutePath());
    QCOMPARE(created[0].folderMode & 0077, mode_t(0));

    // and gone afterwards, with its folder
    QVERIFY(!QFileInfo::exists(created[0].path));
    QVERIFY(!QFileInfo::exists(folder));
    QCOMPARE(entriesOf(temp.path()), QStringList());
    QCOMPARE(skinFilesBelow(temp.path()), QStringList());
    // nor in the system's own temporary folder
    QCOMPARE(QFile::exists(QDir(QDir::tempPath()).filePath(QLatin1String(Skin::FileName))), leftInSystemTemp);
}

void TestShell::skinIgnoresAPlantedFile()
{
    // Someone has put "lume.smf" into the temporary folder first, pointing at
    // a file of the user's.
    QTemporaryDir temp;
    QTemporaryDir home;
    QVERIFY(temp.isValid() && home.isValid());
    const QString victim = home.filePath(QStringLiteral("notes.txt"));
    {
        QFile f(victim);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    const QString planted = QDir(temp.path()).filePath(QLatin1String(Skin::FileName));
    QVERIFY(QFile::link(victim, planted));

    QString sheet;
    {
        TempFolderOverride tmp(temp.path());
        sheet = Skin::loadFromTemporaryFile();
    }
    QCOMPARE(sheet, resourceSkin());
    QFile f(victim);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("keep me"));
    QCOMPARE(QFileInfo(planted).symLinkTarget(), victim);
    QCOMPARE(entriesOf(temp.path()), QStringList{QStringLiteral("lume.smf")});
}

void TestShell::skinWithoutATemporaryFolderIsEmpty()
{
    // The temporary folder is no folder: nothing can be written there.
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QString notAFolder = temp.filePath(QStringLiteral("tmp"));
    {
        QFile f(notAFolder);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QString sheet = QStringLiteral("unset");
    {
        TempFolderOverride tmp(notAFolder);
        sheet = Skin::loadFromTemporaryFile();
    }
    // The program then runs in the toolkit's own look, without a message.
    QCOMPARE(sheet, QString());
    QCOMPARE(entriesOf(temp.path()), QStringList{QStringLiteral("tmp")});
}

void TestShell::backdropSettingRoundTrip()
{
    QVERIFY(!BackdropSetting::hidden()); // missing: shown

    BackdropSetting::setHidden(true);
    QVERIFY(BackdropSetting::hidden());
    QVERIFY2(settingsText().contains(QLatin1String("hidden=1")), qPrintable(settingsText()));

    BackdropSetting::setHidden(false);
    QVERIFY(!BackdropSetting::hidden());
    QVERIFY2(settingsText().contains(QLatin1String("hidden=0")), qPrintable(settingsText()));

    // a value that is no number means shown
    {
        auto settings = PortMap::userSettings();
        settings->setValue(QStringLiteral("backdrop/hidden"), QStringLiteral("yes"));
        settings->sync();
    }
    QVERIFY(!BackdropSetting::hidden());
    // and so does an unreadable settings file
    QFile::remove(PortMap::userSettings()->fileName());
    QVERIFY(QDir().mkpath(PortMap::userSettings()->fileName()));
    QVERIFY(!BackdropSetting::hidden());
    QVERIFY(QDir().rmdir(PortMap::userSettings()->fileName()));
}

void TestShell::backdropCoversTheScreenAndFadesIn()
{
    auto backdrop = std::make_unique<BackdropWindow>();
    QVERIFY(backdrop->create(0));
    QScreen *screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    QCOMPARE(backdrop->geometry(), screen->geometry());
    QVERIFY(backdrop->isVisible());
    QVERIFY(backdrop->isWindow());
    QCOMPARE(backdrop->windowTitle(), QStringLiteral("Corvane V1.0b"));
    QVERIFY(backdrop->faded());
    QCOMPARE(backdrop->alpha(), (BackdropWindow::FadeSteps - 1) * BackdropWindow::AlphaStep);
    QCOMPARE(backdrop->picture().size(), QSize(476, 287));

    // Black all over, the picture whole at the top-left corner.
    const QImage shot = backdrop->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shot.size(), screen->geometry().size() * shot.devicePixelRatio());
    const QImage picture = backdrop->picture().convertToFormat(QImage::Format_RGB32);
    int differing = 0;
    for (int y = 0; y < picture.height(); y += 7)
        for (int x = 0; x < picture.width(); x += 7)
            differing += shot.pixel(x, y) != picture.pixel(x, y);
    QCOMPARE(differing, 0);
    QCOMPARE(shot.pixel(shot.width() - 1, shot.height() - 1), qRgb(0, 0, 0));
    QCOMPARE(shot.pixel(picture.width() + 1, 0), qRgb(0, 0, 0));
    QCOMPARE(shot.pixel(0, picture.height() + 1), qRgb(0, 0, 0));
}

void TestShell::backdropFindsTheMainWindowByItsCaption()
{
    auto backdrop = std::make_unique<BackdropWindow>();
    QVERIFY(backdrop->create(0));
    QCOMPARE(BackdropWindow::findMainWindow(), nullptr); // not itself

    QWidget lookalike;
    lookalike.setWindowTitle(QStringLiteral("Corvane V1.0b"));
    lookalike.show();
    QWidget trimmed;
    trimmed.setWindowTitle(QStringLiteral("Corvane V1.0b    ")); // four spaces
    trimmed.show();
    QCOMPARE(BackdropWindow::findMainWindow(), nullptr);

    QWidget main;
    main.setWindowTitle(QStringLiteral("Corvane V1.0b     "));
    main.show();
    QCOMPARE(BackdropWindow::findMainWindow(), &main);

    // The program's own window carries that caption.
    ProgramImage image;
    RecordingPrompts prompts;
    MainWindow::Parts parts;
    parts.prompts = &prompts;
    parts.backdrop = false;
    auto window = std::make_unique<MainWindow>(image, parts);
    QCOMPARE(window->windowTitle(), QStringLiteral("Corvane V1.0b     "));
    main.setWindowTitle(QString());
    QCOMPARE(BackdropWindow::findMainWindow(), window.get());
}

void TestShell::showDesktopTogglesTwice_data()
{
    QTest::addColumn<bool>("hiddenAtStart");
    QTest::newRow("shown at start") << false;
    QTest::newRow("hidden at start") << true;
}

void TestShell::showDesktopTogglesTwice()
{
    QFETCH(bool, hiddenAtStart);
    if (hiddenAtStart)
        BackdropSetting::setHidden(true);

    ProgramImage image;
    RecordingPrompts prompts;
    MainWindow::Parts parts;
    parts.prompts = &prompts;
    parts.backdrop = true;
    parts.backdropStepMs = 0;
    auto window = std::make_unique<MainWindow>(image, parts);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    auto *button = qobject_cast<QPushButton *>(window->button(1008));
    QVERIFY(button);

    const auto showsBackdrop = [&window] { return window->backdrop() && window->backdrop()->isVisible(); };
    const auto check = [&](bool hidden) {
        QCOMPARE(window->backdropHidden(), hidden);
        QCOMPARE(showsBackdrop(), !hidden);
        QCOMPARE(button->text(), hidden ? QStringLiteral("Show Desktop") : QStringLiteral("Hide Desktop"));
        QVERIFY(window->isVisible());
        // The taskbar button belongs to the backdrop while it shows.
        QCOMPARE(window->windowType(), hidden ? Qt::Window : Qt::Tool);
        QCOMPARE(window->windowTitle(), QStringLiteral("Corvane V1.0b     "));
    };

    check(hiddenAtStart);
    if (!hiddenAtStart) {
        QVERIFY(window->backdrop()->faded());
        QCOMPARE(settingsText().contains(QLatin1String("hidden=")), false); // nothing written at start
    }

    button->click();
    check(!hiddenAtStart);
    QCOMPARE(BackdropSetting::hidden(), !hiddenAtStart);
    QVERIFY(settingsText().contains(hiddenAtStart ? QLatin1String("hidden=0") : QLatin1String("hidden=1")));

    button->click();
    check(hiddenAtStart);
    QCOMPARE(BackdropSetting::hidden(), hiddenAtStart);
    QVERIFY(settingsText().contains(hiddenAtStart ? QLatin1String("hidden=1") : QLatin1String("hidden=0")));

    // Closed from the window system, the backdrop only hides, and the
    // button and the setting say so.
    if (!hiddenAtStart) {
        window->backdrop()->close();
        check(true);
        QVERIFY(window->backdrop());
        QCOMPARE(BackdropSetting::hidden(), true);
        button->click();
        check(false);
    }

    // Leaving the program takes the backdrop with it.
    prompts.onDialog = [](QDialog &) { return int(QDialog::Accepted); };
    window->requestExit();
    QVERIFY(!window->backdrop());
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<BackdropWindow *>(w));
}

void TestShell::showDesktopKeepsTheWindowRunning()
{
    // A new window style makes a new native window: hiding and showing it
    // must not end the main window's run.
    BackdropSetting::setHidden(true);
    ProgramImage image;
    RecordingPrompts prompts;
    MainWindow::Parts parts;
    parts.prompts = &prompts;
    parts.backdrop = true;
    parts.backdropStepMs = 0;
    MainWindow window(image, parts);
    QList<Qt::WindowType> types;
    bool returned = false;
    bool stillRunning = false;
    QTimer::singleShot(0, &window, [&] {
        auto *button = qobject_cast<QPushButton *>(window.button(1008));
        button->click();
        types << window.windowType();
        button->click();
        types << window.windowType();
    });
    QTimer::singleShot(200, &window, [&] {
        stillRunning = !returned && window.isVisible();
        prompts.onDialog = [](QDialog &) { return int(QDialog::Accepted); };
        window.requestExit();
    });
    const int result = window.exec();
    returned = true;
    QTest::qWait(250); // the second timer, had the run ended early
    QVERIFY(stillRunning);
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(types, (QList<Qt::WindowType>{Qt::Tool, Qt::Window}));
    QCOMPARE(prompts.dialogTitles, QStringList{QStringLiteral("Exit Confirm")});
}

void TestShell::noBackdropLeavesTheButtonAlone()
{
    // Without a backdrop (none could be made) the button keeps its first
    // text and does nothing; the setting is not touched.
    ProgramImage image;
    RecordingPrompts prompts;
    MainWindow::Parts parts;
    parts.prompts = &prompts;
    parts.backdrop = false;
    MainWindow window(image, parts);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *button = qobject_cast<QPushButton *>(window.button(1008));
    QCOMPARE(button->text(), QStringLiteral("Show  Desktop"));
    button->click();
    QCOMPARE(button->text(), QStringLiteral("Show  Desktop"));
    QVERIFY(!window.backdrop());
    QCOMPARE(window.windowType(), Qt::Window);
    QVERIFY(!settingsText().contains(QLatin1String("hidden=")));
}

void TestShell::toneSamples_data()
{
    QTest::addColumn<TonePlayer::Signal>("signal");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("tones");
    QTest::addColumn<int>("hz");
    QTest::newRow("success 22050") << TonePlayer::Signal::Success << 22050 << 1 << 500;
    QTest::newRow("success 44100") << TonePlayer::Signal::Success << 44100 << 1 << 500;
    QTest::newRow("failure 22050") << TonePlayer::Signal::Failure << 22050 << 2 << 1000;
    QTest::newRow("failure 8000") << TonePlayer::Signal::Failure << 8000 << 2 << 1000;
}

void TestShell::toneSamples()
{
    QFETCH(TonePlayer::Signal, signal);
    QFETCH(int, rate);
    QFETCH(int, tones);
    QFETCH(int, hz);

    const QByteArray pcm = TonePlayer::samples(signal, rate);
    QCOMPARE(pcm.size() % 2, 0);
    // A gap is any silence of 10 ms; within a tone the sine passes zero
    // far more often than that.
    const QList<Tone> found = tonesIn(pcm, rate / 100);
    QCOMPARE(found.size(), tones);
    const int toneSamples = rate * 200 / 1000;
    for (const Tone &t : found) {
        // 200 ms each, give or take the zero samples of the ramps
        QVERIFY2(qAbs(t.samples - toneSamples) <= 3, qPrintable(QString::number(t.samples)));
        // two zero crossings per period
        const int expected = 2 * hz * 200 / 1000;
        QVERIFY2(qAbs(t.zeroCrossings - expected) <= 2, qPrintable(QString::number(t.zeroCrossings)));
    }
    // Nothing but the tones and, for the failure signal, the short pause
    // between them: under 50 ms.
    const qsizetype total = pcm.size() / 2;
    QVERIFY(total >= qsizetype(tones) * toneSamples);
    QVERIFY(total < qsizetype(tones) * toneSamples + rate / 20);
    // and not too loud
    qint16 peak = 0;
    for (qsizetype i = 0; i < total; ++i)
        peak = qMax<qint16>(peak, qAbs(qFromLittleEndian<qint16>(pcm.constData() + 2 * i)));
    QVERIFY(peak > 3000);
    QVERIFY(peak < 32767);
}

void TestShell::tonesPlayWithoutAudioDevice()
{
    // Where the machine has no audio output the tones are silent; where it
    // has one they play. Either way nothing fails, also when a tone is cut
    // short by the next one or by the player's end.
    {
        TonePlayer player;
        player.play(TonePlayer::Signal::Success);
        player.play(TonePlayer::Signal::Failure);
        player.play(TonePlayer::Signal::Failure);
        QCOMPARE(player.requested(), 3);
        QTest::qWait(50);
        player.play(TonePlayer::Signal::Success);
        QCOMPARE(player.requested(), 4);
    }
    TonePlayer player;
    player.play(TonePlayer::Signal::Success);
    QTest::qWait(300);
    QCOMPARE(player.requested(), 1);
}

void TestShell::animatedCursorStepsAndStops()
{
    QWidget window;
    window.resize(200, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    AnimatedCursor cursor(&window);
    QCOMPARE(AnimatedCursor::FrameCount, 12);
    QCOMPARE(AnimatedCursor::FrameMs, 166); // 10/60 s
    QCOMPARE(cursor.frames().size(), 12);
    // Twelve different pictures, the hot spot at the arrow's tip.
    for (int i = 0; i < 12; ++i) {
        QCOMPARE(cursor.frames()[i].hotSpot(), QPoint(1, 1));
        QVERIFY(!cursorImage(cursor.frames()[i]).isNull());
        QVERIFY(cursorImage(cursor.frames()[i]) != cursorImage(cursor.frames()[(i + 1) % 12]));
    }
    QVERIFY(!cursor.isRunning());

    cursor.start();
    QVERIFY(cursor.isRunning());
    QCOMPARE(cursor.frame(), 0);
    QVERIFY(window.testAttribute(Qt::WA_SetCursor));
    QCOMPARE(cursorImage(window.cursor()), cursorImage(cursor.frames()[0]));
    pointerEnters(window);
    QVERIFY(cursor.isStepping());

    // One whole round: every frame shows on the window in turn.
    CursorWatch watch(window, cursor);
    QTRY_VERIFY_WITH_TIMEOUT(watch.frames.size() >= 13, 20000);
    for (int i = 0; i < watch.frames.size(); ++i) {
        QCOMPARE(watch.frames[i], (i + 1) % 12);
        QVERIFY(watch.matches[i]);
    }
    // Twelve steps of 166 ms from the first change to the thirteenth;
    // timers may fire a little early, never much.
    const qint64 roundMs = watch.times[12] - watch.times[0];
    QVERIFY2(roundMs >= 12 * AnimatedCursor::FrameMs * 9 / 10, qPrintable(QString::number(roundMs)));
    window.removeEventFilter(&watch);

    // Stopped: the standard arrow again, and it stays.
    QCOMPARE(window.cursor().shape(), Qt::BitmapCursor);
    cursor.stop();
    QVERIFY(!cursor.isRunning());
    QCOMPARE(window.cursor().shape(), Qt::ArrowCursor);
    const int stoppedAt = cursor.frame();
    QTest::qWait(2 * AnimatedCursor::FrameMs + 50);
    QCOMPARE(cursor.frame(), stoppedAt);
    QCOMPARE(window.cursor().shape(), Qt::ArrowCursor);
}

void TestShell::mainWindowRunsTheAnimatedCursor()
{
    ProgramImage image;
    RecordingPrompts prompts;
    MainWindow::Parts parts;
    parts.prompts = &prompts;
    parts.backdrop = false;
    auto window = std::make_unique<MainWindow>(image, parts);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    AnimatedCursor &cursor = window->cursorAnimation();
    QVERIFY(cursor.isRunning());
    pointerEnters(*window);
    QVERIFY(cursor.isStepping());
    const int first = cursor.frame();
    QTRY_VERIFY(cursor.frame() != first);
    QCOMPARE(cursorImage(window->cursor()), cursorImage(cursor.frames()[cursor.frame()]));

    // The pointer goes elsewhere: the frames rest where they are, the window
    // keeps the animated pointer, and they step on when it comes back.
    pointerLeaves(*window);
    QVERIFY(!cursor.isStepping());
    QVERIFY(cursor.isRunning());
    const int rested = cursor.frame();
    QTest::qWait(2 * AnimatedCursor::FrameMs + 50);
    QCOMPARE(cursor.frame(), rested);
    QCOMPARE(cursorImage(window->cursor()), cursorImage(cursor.frames()[rested]));
    pointerEnters(*window);
    QTRY_VERIFY(cursor.frame() != rested);
    // Hidden, nothing steps either.
    window->hide();
    QVERIFY(!cursor.isStepping());
    // Buttons keep their hand.
    QCOMPARE(window->button(1003)->cursor().shape(), Qt::PointingHandCursor);
}

void TestShell::startArguments_data()
{
    using Kind = Application::StartRequest::Kind;
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("unknown");
    QTest::newRow("nothing") << QStringList{} << Kind::Run << "";
    QTest::newRow("--help") << QStringList{"--help"} << Kind::Help << "";
    QTest::newRow("-v") << QStringList{"-v"} << Kind::Version << "";
    QTest::newRow("help wins over a wrong argument") << QStringList{"--bogus", "-h"} << Kind::Help << "";
    QTest::newRow("toolkit options") << QStringList{"-platform", "offscreen",         "--style",       "fusion",
                                                    "-reverse",  "-stylesheet=a.qss", "-qwindowtitle", "--help me"}
                                     << Kind::Run << "";
    QTest::newRow("--bogus") << QStringList{"--bogus"} << Kind::Unknown << "--bogus";
    QTest::newRow("the first of two") << QStringList{"file.kvr", "--bogus"} << Kind::Unknown << "file.kvr";
    QTest::newRow("after a toolkit option") << QStringList{"-platform", "offscreen", "x"} << Kind::Unknown << "x";
    QTest::newRow("toolkit option without its value") << QStringList{"-platform"} << Kind::Unknown << "-platform";
    QTest::newRow("a lone dash") << QStringList{"-"} << Kind::Unknown << "-";
    QTest::newRow("two dashes") << QStringList{"--"} << Kind::Unknown << "--";
}

void TestShell::startArguments()
{
    QFETCH(QStringList, args);
    QFETCH(Application::StartRequest::Kind, kind);
    QFETCH(QString, unknown);
    const Application::StartRequest request = Application::readArguments(args);
    QCOMPARE(request.kind, kind);
    QCOMPARE(request.unknown, unknown);
}

void TestShell::applicationRunsUntilExitIsConfirmed()
{
    // The program as its main() runs it, backdrop hidden by the setting;
    // the operator presses Escape and confirms.
    BackdropSetting::setHidden(true);
    QTemporaryDir temp;
    QVERIFY(temp.isValid());

    QString caption;
    QString sheetWhileRunning;
    bool visible = false;
    bool animated = false;
    bool confirmed = false;
    int backdrops = 0;
    QTimer::singleShot(300, this, [&] {
        MainWindow *window = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *m = qobject_cast<MainWindow *>(w))
                window = m;
            backdrops += qobject_cast<BackdropWindow *>(w) != nullptr;
        }
        if (!window)
            return;
        caption = window->windowTitle();
        visible = window->isVisible();
        animated = window->cursorAnimation().isRunning();
        sheetWhileRunning = qApp->styleSheet();
        QTimer::singleShot(100, this, [&confirmed] {
            if (auto *question = qobject_cast<ExitConfirmDialog *>(QApplication::activeModalWidget())) {
                confirmed = true;
                question->okButton()->click();
            }
        });
        QTest::keyClick(window, Qt::Key_Escape);
    });
    // A stuck run ends the test rather than hanging it.
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, this, [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible())
                d->done(QDialog::Rejected);
    });
    guard.start(15000);

    int code = -1;
    {
        TempFolderOverride tmp(temp.path());
        code = Application::run(*qApp);
    }
    QVERIFY(guard.isActive());
    QCOMPARE(code, 0);
    QCOMPARE(caption, QStringLiteral("Corvane V1.0b     "));
    QVERIFY(visible);
    QVERIFY(animated);
    QCOMPARE(backdrops, 0);
    QVERIFY(confirmed);
    QCOMPARE(sheetWhileRunning, resourceSkin());
    QCOMPARE(entriesOf(temp.path()), QStringList());
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY2(!w->isVisible(), qPrintable(w->windowTitle()));
}

QTEST_MAIN(TestShell)
#include "tst_shell.moc"
