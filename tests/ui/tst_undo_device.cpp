#include "DeviceHolds.h"
#include "DeviceWindowRig.h"
#include "WindowDriving.h"

#include "model/ProgramImage.h"
#include "ui/controls/HandCursorSlider.h"
#include "ui/main/AbSnapshots.h"
#include "ui/main/EditCommands.h"
#include "ui/main/EditHistory.h"
#include "ui/main/MainWindow.h"
#include "ui/panels/CrossoverPanel.h"
#include "ui/panels/GainPanel.h"

#include <QComboBox>
#include <QTest>

namespace {

using Kind = EditorPanel::Kind;

constexpr int DeviceNumber = 1;

// Until the parameter plan and the apply exchange are built, the plan sends
// everything by download and the exchange takes nothing to the device.
// The window's events after an operator's action, as they run before the
// next one comes: the edit the action made becomes a step of the history.
void settle()
{
    QCoreApplication::processEvents();
}

// The parameter commands the device has received so far.
int commandsReceived(const DeviceLog &log)
{
    return int(log.lines().filter(QStringLiteral("<- (01$")).size());
}

} // namespace

// Undo, redo and the A/B switch against the virtual device on a
// pseudo-terminal, with the real serial adapter and real waits: what the
// window puts back, the device holds too.
class TestUndoDevice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void undoneEditsLeaveTheDeviceAsItWas();
    void scrollRunIsUndoneByOneCommand();
    void switchBringsTheDeviceToTheKeptProgram();

private:
    void startConnected();
    GainPanel *openInputGain();
    void stepInputGain(GainPanel *gain, int steps);

    DeviceWindowRig m_rig{DeviceNumber};
};

void TestUndoDevice::initTestCase()
{
    m_rig.setUp();
}

void TestUndoDevice::cleanup()
{
    m_rig.stop();
}

void TestUndoDevice::startConnected()
{
    m_rig.start(DeviceState::factory());
    if (QTest::currentTestFailed())
        return;
    m_rig.connectThroughTheDeviceList();
}

GainPanel *TestUndoDevice::openInputGain()
{
    m_rig.openPage(1097); // IN-1 gain
    return qobject_cast<GainPanel *>(m_rig.window().panel(Kind::Gain));
}

void TestUndoDevice::stepInputGain(GainPanel *gain, int steps)
{
    for (int i = 0; i < steps; ++i) {
        gain->inputSlider()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        settle();
    }
}

void TestUndoDevice::undoneEditsLeaveTheDeviceAsItWas()
{
    startConnected();
    if (QTest::currentTestFailed())
        return;
    const ProgramImage start = m_rig.image;

    stepInputGain(openInputGain(), 4);
    m_rig.openPage(1046); // output A muted
    settle();
    m_rig.openPage(1014); // output B crossover
    auto *crossover = qobject_cast<CrossoverPanel *>(m_rig.window().panel(Kind::Crossover));
    crossover->typeList(CrossoverPanel::HighPass)->setFocus();
    QTest::keyClick(crossover->typeList(CrossoverPanel::HighPass), Qt::Key_Down);
    settle();
    const ProgramImage edited = m_rig.image;
    QCOMPARE(ProgramComparison::compare(start, edited).size(), 3);
    verifyDeviceHolds(m_rig.host().state().current, edited, "the edits");

    EditHistory &history = m_rig.window().history();
    history.takeEdits();
    QCOMPARE(history.stack().count(), 3);
    for (int i = 0; i < 3; ++i)
        history.undo();
    QCOMPARE(m_rig.image, start);
    verifyDeviceHolds(m_rig.host().state().current, start, "after three undos");

    for (int i = 0; i < 3; ++i)
        history.redo();
    QCOMPARE(m_rig.image, edited);
    verifyDeviceHolds(m_rig.host().state().current, edited, "after three redos");
}

void TestUndoDevice::scrollRunIsUndoneByOneCommand()
{
    startConnected();
    if (QTest::currentTestFailed())
        return;
    const ProgramImage start = m_rig.image;

    const int before = commandsReceived(m_rig.log());
    stepInputGain(openInputGain(), 5);
    QCOMPARE(commandsReceived(m_rig.log()), before + 5);
    EditHistory &history = m_rig.window().history();
    history.takeEdits();
    QCOMPARE(history.stack().count(), 1);

    history.undo();
    QCOMPARE(m_rig.image, start);
    QCOMPARE(commandsReceived(m_rig.log()), before + 6);
    QVERIFY(history.lastWentByCommands());
    verifyDeviceHolds(m_rig.host().state().current, start, "after the undo");
}

void TestUndoDevice::switchBringsTheDeviceToTheKeptProgram()
{
    startConnected();
    if (QTest::currentTestFailed())
        return;
    const ProgramImage start = m_rig.image;
    EditCommands &commands = m_rig.window().editCommands();
    commands.keep(AbSnapshots::Slot::A);

    stepInputGain(openInputGain(), 3);
    m_rig.openPage(1047); // output B muted
    settle();
    const ProgramImage edited = m_rig.image;
    commands.keep(AbSnapshots::Slot::B);

    const bool onDevice = commands.switchTo(AbSnapshots::Slot::A);
    QCOMPARE(m_rig.image, start);
    QVERIFY2(onDevice, qPrintable(m_rig.prompts().texts().join(QLatin1Char('\n'))));
    QCOMPARE(m_rig.window().history().lastApply().outcome, ProgramApply::Outcome::Equal);
    verifyDeviceHolds(m_rig.host().state().current, start, "after the switch to A");

    QVERIFY(commands.switchTo(AbSnapshots::Slot::B));
    verifyDeviceHolds(m_rig.host().state().current, edited, "after the switch to B");
    m_rig.window().history().undo(); // the switch to B taken back
    QCOMPARE(m_rig.image, start);
    verifyDeviceHolds(m_rig.host().state().current, start, "after the switch was undone");
}

QTEST_MAIN(TestUndoDevice)
#include "tst_undo_device.moc"
