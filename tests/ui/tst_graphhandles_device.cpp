#include "DeviceHolds.h"
#include "DeviceWindowRig.h"
#include "WindowDriving.h"

#include "model/ProgramImage.h"
#include "model/ValueTables.h"
#include "response/HandlePlacement.h"
#include "response/PlotAxis.h"
#include "ui/controls/FilteredEdit.h"
#include "ui/controls/HandCursorPicture.h"
#include "ui/main/EditHistory.h"
#include "ui/main/GraphHandles.h"
#include "ui/main/MainWindow.h"
#include "ui/main/GraphView.h"
#include "ui/panels/BandEditor.h"

#include <QComboBox>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

using Field = EqualiserBands::Field;
using Kind = EditorPanel::Kind;

constexpr int DeviceNumber = 1;
constexpr int InputPeqCell = 1101;   // IN-1 PEQ
constexpr int InputGainCell = 1097;  // IN-1 gain
constexpr int OutputAPeqCell = 1019; // Output-A PEQ
constexpr int OutputCPeqCell = 1021; // Output-C PEQ

enum BandType { None = 0, Peaking = 1, Bandpass = 2, HiShelf = 3 };

// IN-1: a peaking band 3 and a band-pass band 7; Output-C: a high shelf as
// band 2. Everything else as it leaves the factory (no band in use).
DeviceState deviceWithBands()
{
    DeviceState state = DeviceState::factory();
    ProgramImage &p = state.current;
    for (int b = 0; b < ProgramImage::InputBandCount; ++b)
        p.setInputBand(0, b, PeqBand{});
    for (int o = 0; o < ProgramImage::OutputCount; ++o)
        for (int b = 0; b < ProgramImage::OutputBandCount; ++b)
            p.setOutputBand(o, b, PeqBand{});
    p.setPeqOn(0, 1);
    p.setInputBand(0, 2, PeqBand{Peaking, 40, 30, 46});
    p.setInputBand(0, 6, PeqBand{Bandpass, 90, 24, 30});
    p.setOutputBand(2, 1, PeqBand{HiShelf, 100, 20, 46});
    return state;
}

// The parameter commands the device has received so far (whole frames).
QStringList commands(const DeviceLog &log)
{
    QStringList out;
    for (const QString &line : log.lines())
        if (line.startsWith(QLatin1String("<- (01$")))
            out << line.mid(3);
    return out;
}

QStringList commandsSince(const DeviceLog &log, int from)
{
    return commands(log).mid(from);
}

QString frame(const char *body)
{
    return QLatin1String("(01") + QLatin1String(body);
}

QList<int> bandsOf(const QList<GraphHandles::Handle> &handles)
{
    QList<int> out;
    for (const GraphHandles::Handle &h : handles)
        out << h.band;
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

// The handles of the equaliser bands on the window's graph, driven with the
// mouse and the wheel against the virtual device on a pseudo-terminal, with
// the real serial adapter and real waits (each command blocks the window
// for its exchange, as it does for the operator).
class TestGraphHandlesDevice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void handlesShowOnEqualiserPagesForBandsInUse();
    void dragStepsFrequencyAndLevelAsOneUndoStep_data();
    void dragStepsFrequencyAndLevelAsOneUndoStep();
    void wheelStepsTheQ();
    void queuedMovesGoToTheLatestPlaceOnly();
    void fastDragLeavesNoBacklog();

private:
    void startConnected();
    GraphCanvas *picture() const;
    GraphHandles &handles() const { return m_rig.window().graphHandles(); }
    BandEditor *editor(Kind kind) const { return m_rig.window().panel(kind)->bandEditor(); }
    // The handle of `band`; a test failure when there is none.
    QPoint centreOf(int band) const;
    void press(const QPoint &at);
    void moveTo(const QPoint &at);
    void release(const QPoint &at);
    void turn(const QPoint &at, int angle);
    void hover(const QPoint &at);
    // Queues a mouse event as the window system does while the window is
    // blocked: it arrives once the window runs its events again.
    void post(QEvent::Type type, const QPoint &at);
    // The queued mouse events acted on, their commands done.
    void settle();

    DeviceWindowRig m_rig{DeviceNumber};
};

void TestGraphHandlesDevice::initTestCase()
{
    m_rig.setUp();
}

void TestGraphHandlesDevice::cleanup()
{
    m_rig.stop();
}

void TestGraphHandlesDevice::startConnected()
{
    m_rig.start(deviceWithBands());
    if (QTest::currentTestFailed())
        return;
    m_rig.connectThroughTheDeviceList();
}

GraphCanvas *TestGraphHandlesDevice::picture() const
{
    return qobject_cast<GraphCanvas *>(m_rig.window().graphPicture());
}

QPoint TestGraphHandlesDevice::centreOf(int band) const
{
    for (const GraphHandles::Handle &h : handles().handles())
        if (h.band == band)
            return h.centre;
    qWarning("band %d has no handle", band + 1);
    return {};
}

void TestGraphHandlesDevice::press(const QPoint &at)
{
    QTest::mousePress(picture(), Qt::LeftButton, {}, at);
    settle();
}

void TestGraphHandlesDevice::moveTo(const QPoint &at)
{
    QTest::mouseMove(picture(), at);
    settle();
}

void TestGraphHandlesDevice::release(const QPoint &at)
{
    QTest::mouseRelease(picture(), Qt::LeftButton, {}, at);
    settle();
}

void TestGraphHandlesDevice::turn(const QPoint &at, int angle)
{
    QWheelEvent wheel(QPointF(at), QPointF(picture()->mapToGlobal(at)), QPoint(), QPoint(0, angle), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(picture(), &wheel);
    settle();
}

void TestGraphHandlesDevice::hover(const QPoint &at)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(picture()->mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(picture(), &move);
}

void TestGraphHandlesDevice::post(QEvent::Type type, const QPoint &at)
{
    const bool release = type == QEvent::MouseButtonRelease;
    QCoreApplication::postEvent(picture(), new QMouseEvent(type, QPointF(at), QPointF(picture()->mapToGlobal(at)),
                                                           release ? Qt::LeftButton : Qt::NoButton,
                                                           release ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier));
}

void TestGraphHandlesDevice::settle()
{
    QCoreApplication::processEvents(); // events queued meanwhile come in
    QTRY_VERIFY(!handles().pending());
    // The edit the step made becomes a step of the history.
    QCoreApplication::processEvents();
}

void TestGraphHandlesDevice::handlesShowOnEqualiserPagesForBandsInUse()
{
    startConnected();
    if (QTest::currentTestFailed())
        return;

    // The crossover page at start: no handles, the graph as drawn.
    QVERIFY(handles().handles().isEmpty());

    m_rig.openPage(InputPeqCell);
    m_rig.window().deferredRefresh();
    QCOMPARE(bandsOf(handles().handles()), (QList<int>{2, 6}));
    QCOMPARE(centreOf(2), QPoint(Response::PlotColumns[40], Response::levelRow(30)));
    // A band-pass has no level: its handle sits on the 0 dB row.
    QCOMPARE(centreOf(6), QPoint(Response::PlotColumns[90], Response::ZeroDbRow));
    // Drawn on the picture the window shows, not into the graph itself.
    const QPoint c = centreOf(2);
    QVERIFY(picture()->shownPicture().pixel(c) != m_rig.window().graphImage().pixel(c));
    // The pointer shows what can be taken hold of.
    hover(c + QPoint(3, -3));
    QCOMPARE(picture()->cursor().shape(), Qt::OpenHandCursor);
    hover(QPoint(5, 200));
    QVERIFY(!picture()->testAttribute(Qt::WA_SetCursor)); // the window's own pointer again

    m_rig.openPage(InputGainCell);
    QVERIFY(handles().handles().isEmpty());
    m_rig.window().deferredRefresh();
    QCOMPARE(picture()->shownPicture(), m_rig.window().graphImage());

    m_rig.openPage(OutputCPeqCell);
    QCOMPARE(bandsOf(handles().handles()), QList<int>{1});
    QCOMPARE(centreOf(1), QPoint(Response::PlotColumns[100], Response::levelRow(20)));

    // Output-A has no band in use; a band typed on the panel gets one.
    m_rig.openPage(OutputAPeqCell);
    QVERIFY(handles().handles().isEmpty());
    BandEditor *bands = editor(Kind::OutputPeq);
    QTest::mouseClick(bands->idleSelector(0), Qt::LeftButton);
    bands->typeList()->setFocus();
    QTest::keyClick(bands->typeList(), Qt::Key_Down); // Peaking
    QCOMPARE(bandsOf(handles().handles()), QList<int>{0});

    // Nothing to take hold of away from a handle.
    const int sent = commands(m_rig.log()).size();
    press(QPoint(5, 200));
    QCOMPARE(handles().draggedBand(), -1);
    release(QPoint(60, 150));
    QCOMPARE(commands(m_rig.log()).size(), sent);
}

void TestGraphHandlesDevice::dragStepsFrequencyAndLevelAsOneUndoStep_data()
{
    QTest::addColumn<int>("cell");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("band");
    QTest::addColumn<QString>("frequencyCommand");
    QTest::addColumn<QString>("levelCommand");

    // Band 3 of IN-1 from step 40 up three steps, from +3.0 dB to +5.0 dB.
    QTest::newRow("IN-1 band 3") << InputPeqCell << int(Kind::InputPeq) << 2 << frame("$022102043")
                                 << frame("$023102034");
    // Band 2 of Output-C (a high shelf) from step 100 to 103, -2.0 dB to +0.0 dB.
    QTest::newRow("Output-C band 2") << OutputCPeqCell << int(Kind::OutputPeq) << 1 << frame("$046201103")
                                     << frame("$047201024");
}

void TestGraphHandlesDevice::dragStepsFrequencyAndLevelAsOneUndoStep()
{
    QFETCH(int, cell);
    QFETCH(int, kind);
    QFETCH(int, band);
    QFETCH(QString, frequencyCommand);
    QFETCH(QString, levelCommand);

    startConnected();
    if (QTest::currentTestFailed())
        return;
    m_rig.openPage(cell);
    BandEditor *bands = editor(Kind(kind));
    EditHistory &history = m_rig.window().history();
    history.takeEdits();
    const int steps = history.stack().count();
    const ProgramImage before = m_rig.image;
    const PeqBand start = bands->bands().band(band);
    const int sent = commands(m_rig.log()).size();

    // Taken a little off its centre: the handle keeps that offset.
    const QPoint grab = centreOf(band) + QPoint(2, -1);
    press(grab);
    QCOMPARE(handles().draggedBand(), band);
    QVERIFY(bands->isChosen(band));
    QCOMPARE(picture()->cursor().shape(), Qt::ClosedHandCursor);
    QCOMPARE(commandsSince(m_rig.log(), sent), QStringList());

    const int step = start.freqIndex + 3;
    const QPoint across
        = grab + QPoint(Response::PlotColumns[size_t(step)] - Response::PlotColumns[start.freqIndex], 0);
    moveTo(across);
    QCOMPARE(commandsSince(m_rig.log(), sent), QStringList{frequencyCommand});
    QCOMPARE(bands->edit(Field::Frequency)->text(), Tables::frequencyWithUnit(step - 1));

    const int level = levelCommand.right(3).toInt();
    const QPoint up = across + QPoint(0, Response::levelRow(level) - Response::levelRow(start.levelIndex));
    moveTo(up);
    release(up);
    QCOMPARE(commandsSince(m_rig.log(), sent), (QStringList{frequencyCommand, levelCommand}));
    QCOMPARE(bands->bands().band(band), (PeqBand{start.type, quint8(step), quint8(level), start.qIndex}));
    QCOMPARE(bands->edit(Field::Level)->text(), Units::levelText(level) + QLatin1String("dB"));
    QCOMPARE(handles().draggedBand(), -1);
    QCOMPARE(picture()->cursor().shape(), Qt::OpenHandCursor); // still over the handle
    verifyDeviceHolds(m_rig.host().state().current, m_rig.image, "after the drag");

    // The whole drag is one step of the history.
    history.takeEdits();
    QCOMPARE(history.stack().count(), steps + 1);
    history.undo();
    QCOMPARE(m_rig.image, before);
    QCOMPARE(bands->edit(Field::Frequency)->text(), QString()); // the panel refreshed
    verifyDeviceHolds(m_rig.host().state().current, before, "after the undo");
}

void TestGraphHandlesDevice::wheelStepsTheQ()
{
    startConnected();
    if (QTest::currentTestFailed())
        return;
    m_rig.openPage(InputPeqCell);
    BandEditor *bands = editor(Kind::InputPeq);
    const int sent = commands(m_rig.log()).size();

    // Up raises the Q (a narrower band), one entry a notch; half a notch
    // waits for the other half.
    turn(centreOf(2), 120);
    turn(centreOf(2), 60);
    QCOMPARE(commandsSince(m_rig.log(), sent), QStringList{frame("$024102047")});
    turn(centreOf(2), 60);
    QCOMPARE(commandsSince(m_rig.log(), sent), (QStringList{frame("$024102047"), frame("$024102048")}));
    QVERIFY(bands->isChosen(2));
    QCOMPARE(bands->edit(Field::Q)->text(), Tables::textAt(Tables::qTexts(), 48));

    // Down on band 7 chooses it.
    turn(centreOf(6), -120);
    QVERIFY(bands->isChosen(6));
    QCOMPARE(commandsSince(m_rig.log(), sent).last(), frame("$024106029"));
    QCOMPARE(m_rig.image.inputBand(0, 6).qIndex, quint8(29));

    // Away from the handles the wheel does nothing here.
    const int now = commands(m_rig.log()).size();
    turn(QPoint(5, 200), 120);
    QCOMPARE(commands(m_rig.log()).size(), now);

    // A high shelf has no Q.
    m_rig.openPage(OutputCPeqCell);
    turn(centreOf(1), 120);
    QCOMPARE(commands(m_rig.log()).size(), now);
    QCOMPARE(m_rig.image.outputBand(2, 1).qIndex, quint8(46));
}

void TestGraphHandlesDevice::queuedMovesGoToTheLatestPlaceOnly()
{
    startConnected();
    if (QTest::currentTestFailed())
        return;
    m_rig.openPage(InputPeqCell);
    const int sent = commands(m_rig.log()).size();
    const QPoint from = centreOf(2);
    const auto atStep = [&](int step) { return QPoint(Response::PlotColumns[size_t(step)], from.y()); };

    // Thirty moves through twenty steps waiting in the queue: one command,
    // for the step of the last one.
    press(from);
    for (int i = 1; i <= 30; ++i)
        post(QEvent::MouseMove, atStep(40 + 20 * i / 30));
    settle();
    QCOMPARE(commandsSince(m_rig.log(), sent), QStringList{frame("$022102060")});

    // Moves back and the release behind them: the step the handle ends on,
    // once, and nothing after it.
    for (int step = 59; step >= 50; --step)
        post(QEvent::MouseMove, atStep(step));
    post(QEvent::MouseButtonRelease, atStep(50));
    settle();
    QCOMPARE(handles().draggedBand(), -1);
    QTest::qWait(300);
    QCOMPARE(commandsSince(m_rig.log(), sent), (QStringList{frame("$022102060"), frame("$022102050")}));
    QCOMPARE(m_rig.image.inputBand(0, 2).freqIndex, quint8(50));
}

void TestGraphHandlesDevice::fastDragLeavesNoBacklog()
{
    startConnected();
    if (QTest::currentTestFailed())
        return;
    m_rig.openPage(InputPeqCell);
    EditHistory &history = m_rig.window().history();
    history.takeEdits();
    const int steps = history.stack().count();
    const int sent = commands(m_rig.log()).size();

    // Twenty steps up the axis in small moves, far faster than the device's
    // exchanges: the moves arrive from another thread while the window is
    // blocked in an exchange, as the operator's mouse does.
    const QPoint from = centreOf(2);
    const int lastStep = 40 + 20;
    const QPoint to(Response::PlotColumns[lastStep], from.y());
    constexpr int Moves = 100;
    QList<QMouseEvent *> moves;
    for (int i = 1; i <= Moves; ++i) {
        const QPoint at(from.x() + (to.x() - from.x()) * i / Moves, from.y());
        moves << new QMouseEvent(QEvent::MouseMove, QPointF(at), QPointF(picture()->mapToGlobal(at)), Qt::NoButton,
                                 Qt::LeftButton, Qt::NoModifier);
    }
    press(from);
    QWidget *target = picture();
    std::atomic<bool> allPosted = false;
    std::thread mouse([&moves, &allPosted, target] {
        for (QMouseEvent *move : moves) {
            QCoreApplication::postEvent(target, move);
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
        }
        allPosted = true;
    });
    while (!allPosted)
        QTest::qWait(5);
    mouse.join();
    settle();
    settle();

    const QStringList during = commandsSince(m_rig.log(), sent);
    qInfo("%d moves over 20 steps sent %d commands", int(Moves), int(during.size()));
    QVERIFY2(during.size() <= 20, qPrintable(during.join(QLatin1Char(' '))));
    QVERIFY2(during.size() < Moves / 4, qPrintable(during.join(QLatin1Char(' '))));
    QStringList distinct = during;
    QCOMPARE(int(distinct.removeDuplicates()), 0); // no step sent twice
    QCOMPARE(during.last(), frame("$022102060"));

    // The release where the last move went sends nothing more, now or later.
    release(to);
    QTest::qWait(400);
    QCOMPARE(commandsSince(m_rig.log(), sent), during);
    QCOMPARE(m_rig.image.inputBand(0, 2).freqIndex, quint8(lastStep));
    verifyDeviceHolds(m_rig.host().state().current, m_rig.image, "after the drag");
    history.takeEdits();
    QCOMPARE(history.stack().count(), steps + 1);
}

QTEST_MAIN(TestGraphHandlesDevice)
#include "tst_graphhandles_device.moc"
