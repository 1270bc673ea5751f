// The window on a screen of two device pixels per pixel (the program run with
// QT_SCALE_FACTOR=2): pictures, meters and buttons drawn at that ratio, and
// the layout the same as at 1 and at 1.5, only with more device pixels.
//
// The test runs itself again at the other factors (with --layout) to read the
// layout there: the scale factor is fixed when the application starts.

#include "FakeSerialLink.h"
#include "FakeWaiter.h"
#include "RecordingPrompts.h"
#include "TestSettings.h"

#include "model/ProgramImage.h"
#include "ui/controls/HandCursorPicture.h"
#include "ui/controls/LevelMeter.h"
#include "ui/controls/OwnerDrawButton.h"
#include "ui/main/MainWindow.h"

#include <QApplication>
#include <QLabel>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <memory>

namespace {

// The main window as the tests build it: no device, no backdrop.
struct WindowRig {
    ProgramImage image;
    FakeWaiter clock;
    FakeSerialLink link{&clock};
    RecordingPrompts prompts;
    std::unique_ptr<MainWindow> window;

    WindowRig()
    {
        image.resetToDefaults();
        MainWindow::Parts parts;
        parts.link = &link;
        parts.waiter = &clock;
        parts.prompts = &prompts;
        parts.backdrop = false;
        parts.ports.paths = [] {
            return QStringList{QStringLiteral("/dev/fake0"), QString(), QString(), QString(), QString()};
        };
        parts.ports.probe = [](const QString &path) { return !path.isEmpty(); };
        window = std::make_unique<MainWindow>(image, parts);
        window->show();
    }
};

// Every control of the window that can be told apart (by its name, a text
// by its words) with its place in the window, in the window's pixels.
QMap<QString, QRect> layoutOf(QWidget *window)
{
    QMap<QString, QRect> places;
    QSet<QString> twice;
    const auto widgets = window->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        if (!w->isVisibleTo(window))
            continue;
        QString key = w->objectName();
        if (key.startsWith(QLatin1String("qt_")))
            continue;
        if (key.isEmpty()) {
            auto *label = qobject_cast<QLabel *>(w);
            if (!label || label->text().isEmpty())
                continue;
            key = QStringLiteral("text:") + label->text();
        }
        if (places.contains(key))
            twice.insert(key);
        places.insert(key, QRect(w->mapTo(window, QPoint(0, 0)), w->size()));
    }
    places.insert(QStringLiteral("window"), QRect(QPoint(0, 0), window->size()));
    for (const QString &key : std::as_const(twice))
        places.remove(key);
    return places;
}

// The layout of the window as the program run at `factor` places it.
QMap<QString, QRect> layoutAtFactor(const QString &factor)
{
    QMap<QString, QRect> places;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), factor);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--layout")});
    if (!child.waitForFinished(60000) || child.exitCode() != 0)
        return places;
    const QList<QByteArray> lines = child.readAllStandardOutput().split('\n');
    for (const QByteArray &line : lines) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() != 5)
            continue;
        places.insert(QString::fromUtf8(fields[0]),
                      QRect(fields[1].toInt(), fields[2].toInt(), fields[3].toInt(), fields[4].toInt()));
    }
    return places;
}

int printLayout()
{
    QTemporaryDir settings;
    keepSettingsIn(settings.path());
    WindowRig rig;
    const auto places = layoutOf(rig.window.get());
    for (auto it = places.cbegin(); it != places.cend(); ++it) {
        std::printf("%s\t%d\t%d\t%d\t%d\n", qPrintable(it.key()), it.value().x(), it.value().y(), it.value().width(),
                    it.value().height());
    }
    return 0;
}

QRect scaled(const QRect &r, qreal ratio)
{
    return QRect(qRound(r.x() * ratio), qRound(r.y() * ratio), qRound(r.width() * ratio), qRound(r.height() * ratio));
}

// The 2 x 2 blocks of device pixels (one pixel of the window each) inside
// `pixels` whose four device pixels are not all of one colour.
int mixedBlocks(const QImage &image, const QRect &pixels)
{
    int mixed = 0;
    for (int y = pixels.top(); y + 1 <= pixels.bottom(); y += 2) {
        for (int x = pixels.left(); x + 1 <= pixels.right(); x += 2) {
            const QRgb p = image.pixel(x, y);
            if (image.pixel(x + 1, y) != p || image.pixel(x, y + 1) != p || image.pixel(x + 1, y + 1) != p)
                ++mixed;
        }
    }
    return mixed;
}

} // namespace

class TestHidpi : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void meterHasHardEdges();
    void buttonEdgesStayHardAndItsTextIsFine();
    void picturesAreDrawnAtTheScreensRatio();
    void pictureOfRatioOneIsEnlargedWithoutBlur();
    void routingPictureHasTheScreensPixels();
    void layoutIsTheSameAtEveryFactor_data();
    void layoutIsTheSameAtEveryFactor();

private:
    QTemporaryDir m_settings;
};

void TestHidpi::initTestCase()
{
    keepSettingsIn(m_settings.path());
    QCOMPARE(qApp->devicePixelRatio(), 2.0);
}

void TestHidpi::meterHasHardEdges()
{
    // Set up as the main window sets up its output meter, with bars at
    // different heights so that colours, gaps, grid and peaks all show.
    LevelMeter meter;
    meter.setColours(QColor(0, 255, 0), QColor(255, 255, 0), QColor(255, 0, 0));
    meter.setBackground(QColor(0, 64, 64));
    meter.setGrid(true);
    meter.setPeakLine(true);
    meter.setHoldCount(20);
    meter.setBarsAndLeds(6, 41);
    meter.setThresholds(70, 85, 90);
    meter.resize(67, 133);
    meter.setValues({90, 80, 60, 45, 20, 0}, 0, 6);
    meter.setValues({30, 30, 30, 30, 10, 0}, 0, 6); // peaks stay above the values
    meter.show();
    QVERIFY(QTest::qWaitForWindowExposed(&meter));

    const QPixmap grabbed = meter.grab();
    QCOMPARE(grabbed.devicePixelRatio(), 2.0);
    QImage shown = grabbed.toImage().convertToFormat(QImage::Format_RGB32);
    shown.setDevicePixelRatio(1.0); // compared pixel by pixel
    // Each pixel of the meter drawn at ratio 1 is a square of 2 x 2 device
    // pixels of the same colour: no colour in between at any edge, and every
    // LED, gap and line exactly twice as large.
    const QImage single = meter.render(meter.size(), 1.0);
    QCOMPARE(shown.size(), single.size() * 2);
    QCOMPARE(shown, single.scaled(single.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation));
}

void TestHidpi::buttonEdgesStayHardAndItsTextIsFine()
{
    QWidget host;
    auto *button = new OwnerDrawButton(OwnerDrawButton::CheckBox, QStringLiteral("PEQ ON"), &host);
    button->setPushLike(true);
    button->setGeometry(10, 10, 60, 24);
    host.resize(80, 44);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));

    for (bool checked : {false, true}) {
        button->setCheck(checked ? OwnerDrawButton::Checked : OwnerDrawButton::Unchecked);
        const QImage shown = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown.size(), QSize(120, 48));

        // The 3-D edges, the face and the focus frame, left and right of the
        // text and clear of the rounded corners: only whole pixels of the
        // palette's colours.
        const QPalette pal = button->palette();
        QSet<QRgb> allowed;
        for (auto role : {QPalette::Light, QPalette::Midlight, QPalette::Button, QPalette::Dark, QPalette::Shadow,
                          QPalette::ButtonText})
            allowed.insert(pal.color(QPalette::Active, role).rgb());
        for (const QRect &side : {QRect(0, 8, 10, 32), QRect(110, 8, 10, 32)}) {
            QCOMPARE(mixedBlocks(shown, side), 0);
            for (int y = side.top(); y <= side.bottom(); ++y)
                for (int x = side.left(); x <= side.right(); ++x)
                    QVERIFY2(allowed.contains(shown.pixel(x, y)),
                             qPrintable(QStringLiteral("colour in between at %1, %2").arg(x).arg(y)));
        }
        // The text is drawn with the device pixels: a text drawn at ratio 1
        // and enlarged would have only 2 x 2 blocks.
        QVERIFY(mixedBlocks(shown, QRect(20, 10, 80, 28)) > 20);
    }
}

void TestHidpi::picturesAreDrawnAtTheScreensRatio()
{
    WindowRig rig;
    QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
    // A function cell (grey "PEQ" of output A), a mute cell, a link-group
    // letter and an over-level lamp.
    for (const char *name : {"cell1017", "cell1048", "status1217", "lamp1637"}) {
        auto *w = rig.window->findChild<QWidget *>(QLatin1String(name));
        QVERIFY2(w, name);
        QVERIFY2(w->isVisible(), name);
        if (auto *picture = qobject_cast<HandCursorPicture *>(w)) {
            QCOMPARE(picture->pixmap().devicePixelRatio(), 2.0);
            QCOMPARE(picture->pixmap().deviceIndependentSize().toSize(), w->size());
        }
        const QImage shown = w->grab().toImage();
        QCOMPARE(shown.size(), w->size() * 2);
        // Round corners, gradients and letters at device pixels: a picture
        // drawn at ratio 1 and enlarged would show 2 x 2 blocks only.
        QVERIFY2(mixedBlocks(shown, shown.rect()) > 4, name);
    }
}

void TestHidpi::pictureOfRatioOneIsEnlargedWithoutBlur()
{
    // A checkerboard of single pixels, as a picture handed over at ratio 1.
    QImage board(8, 6, QImage::Format_RGB32);
    for (int y = 0; y < board.height(); ++y)
        for (int x = 0; x < board.width(); ++x)
            board.setPixelColor(x, y, (x + y) % 2 ? QColor(255, 0, 0) : QColor(0, 0, 255));
    HandCursorPicture picture(QPixmap::fromImage(board));
    picture.resize(8, 6);
    picture.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picture));
    QImage shown = picture.grab().toImage().convertToFormat(QImage::Format_RGB32);
    shown.setDevicePixelRatio(1.0);
    QCOMPARE(shown, board.scaled(16, 12, Qt::IgnoreAspectRatio, Qt::FastTransformation));
}

void TestHidpi::routingPictureHasTheScreensPixels()
{
    WindowRig rig;
    const QImage &routing = rig.window->routingImage();
    QCOMPARE(routing.devicePixelRatio(), 2.0);
    auto *view = rig.window->findChild<QWidget *>(QStringLiteral("systemBlock1242"));
    QVERIFY(view);
    QCOMPARE(routing.size(), view->size() * 2);
    // Output A comes from IN-1 at start: its line leaves the input's point
    // (200, 51) at the new ratio, and the routing field around it is the
    // background's own colour, whole pixels of it.
    const QColor field(22, 27, 33);
    QCOMPARE(routing.pixelColor(2 * 230, 2 * 180), field);
    QCOMPARE(routing.pixelColor(2 * 230 + 1, 2 * 180 + 1), field);
    QVERIFY(mixedBlocks(routing, QRect(2 * 199, 2 * 20, 2 * 65, 2 * 171)) > 0); // the lines, at device pixels
}

void TestHidpi::layoutIsTheSameAtEveryFactor_data()
{
    QTest::addColumn<QString>("factor");
    QTest::newRow("1") << QStringLiteral("1");
    QTest::newRow("1.5") << QStringLiteral("1.5");
}

void TestHidpi::layoutIsTheSameAtEveryFactor()
{
    QFETCH(QString, factor);
    const QMap<QString, QRect> there = layoutAtFactor(factor);
    WindowRig rig;
    QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
    const QMap<QString, QRect> here = layoutOf(rig.window.get());
    // The key controls are there at all: meters, lamps, matrix cells, the
    // routing picture, the graph, the device list, the status lines.
    for (const char *name : {"meter1344", "meter1345", "lamp1635", "cell1017", "systemBlock1242", "graph1259",
                             "list1005", "status1000", "status1001", "combo1205"}) {
        QVERIFY2(here.contains(QLatin1String(name)), name);
        QVERIFY2(there.contains(QLatin1String(name)), name);
    }
    // Every control has twice the device pixels it has at 1, in the same
    // place (and at 1.5 the same place in the window's own pixels): the
    // window scales as a whole.
    QStringList moved;
    for (auto it = here.cbegin(); it != here.cend(); ++it) {
        if (!there.contains(it.key()))
            continue;
        const QRect device = scaled(it.value(), 2.0);
        const QRect expected = scaled(there.value(it.key()), 2.0);
        if (device != expected)
            moved << QStringLiteral("%1: %2,%3 %4x%5 instead of %6,%7 %8x%9")
                         .arg(it.key())
                         .arg(device.x())
                         .arg(device.y())
                         .arg(device.width())
                         .arg(device.height())
                         .arg(expected.x())
                         .arg(expected.y())
                         .arg(expected.width())
                         .arg(expected.height());
    }
    QVERIFY2(moved.isEmpty(), qPrintable(moved.join(QLatin1Char('\n'))));
    QCOMPARE(here.keys(), there.keys());
}

int main(int argc, char **argv)
{
    const bool layoutOnly = argc > 1 && qstrcmp(argv[1], "--layout") == 0;
    // The test's own run is at 2; the runs it starts say their factor.
    if (!layoutOnly)
        qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    if (layoutOnly)
        return printLayout();
    TestHidpi test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hidpi.moc"
