/*
 * Drives a MainWindow with simulated clicks and keys and checks how its edits become steps of an
 * undo history, and how programs kept as A or B are switched to. Before each test init() rebuilds
 * the fake clock, link, device and prompts, then the window on top of them. The window edits
 * m_image directly, so a test compares that image, the history's texts and the views. Edits reach
 * the history when events run or takeEdits() is called, so the click helpers run events after each
 * action. Time stands still unless a test moves m_now, which decides whether repeated steps join
 * into one.
 */
#include "RecordingPrompts.h"
#include "TestSettings.h"
#include "WindowDriving.h"

#include "FakeDevice.h"
#include "FakeSerialLink.h"
#include "FakeWaiter.h"

#include "files/Catalogue.h"
#include "model/ProgramImage.h"
#include "ui/controls/HandCursorPicture.h"
#include "ui/controls/HandCursorSlider.h"
#include "ui/dialogs/CustomConfigurationDialog.h"
#include "ui/dialogs/InputSelectDialog.h"
#include "ui/main/AbSnapshots.h"
#include "ui/main/ChannelMatrix.h"
#include "ui/main/EditCommands.h"
#include "ui/main/EditHistory.h"
#include "ui/main/GraphMenu.h"
#include "ui/main/HistoryWindow.h"
#include "ui/main/MainWindow.h"
#include "ui/main/RoutingDialogs.h"
#include "ui/panels/BandEditor.h"
#include "ui/panels/CrossoverPanel.h"
#include "ui/panels/GainPanel.h"
#include "ui/panels/OutputPeqPanel.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoView>

#include <memory>

namespace {

using Kind = EditorPanel::Kind;
using Slot = AbSnapshots::Slot;

// The window's events after an operator's action, as they run before the
// next one comes: the edit the action made becomes a step of the history.
void settle()
{
    QCoreApplication::processEvents();
}

// Finds the cell by its object name, "cell1046" for 1046, and lets the window's events run after
// the click. QVERIFY2 returns from this function only: a missing cell marks the test as failed,
// but the caller goes on.
void clickPicture(QWidget *window, int id)
{
    QWidget *w = window->findChild<QWidget *>(QStringLiteral("cell%1").arg(id));
    QVERIFY2(w, qPrintable(QStringLiteral("no cell %1").arg(id)));
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    settle();
}

// For a widget the test already holds, such as the switch of a band; it settles in the same way as
// clickPicture().
void click(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    settle();
}

// The texts of the history, its first entry (what it starts from) first.
QStringList historyTexts(MainWindow &window)
{
    // The origin is not on the stack, so it is put in front. count() includes steps that are
    // undone but can still be redone, so the list does not shrink after an undo.
    QStringList out{window.history().origin()};
    const QUndoStack &stack = window.history().stack();
    for (int i = 0; i < stack.count(); ++i)
        out << stack.text(i);
    return out;
}

} // namespace

// Undo and redo of the window's edits, and the A/B programs, without a
// device (and with a fake one where a whole program comes from it).
class TestUndo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void threeEditsUndoneAndRedone();
    void scrollRunIsOneStep();
    void pauseOrOtherFieldEndsTheRun();
    void runBackToItsStartLeavesNoStep();
    void newEditDropsTheRedo();
    void keysUndoAndRedo();
    void bandSwitchComesBackWithTheSwitches();
    void deviceProgramSilencesSwitchedOffBands();
    void dialogIsOneNamedStep();
    void catalogueEntryIsOneStep();
    void equaliserImportIsOneStep();
    void wholeProgramClearsTheHistory();
    void uploadAtConnectClearsTheHistory();
    void programMemoryChangesAreNotUndone();
    void historyWindowNamesEachStep();
    void keepAndSwitchOffline();
    void switchToNothingKeptIsGreyed();
    void keptProgramOutlivesTheWindow();
    void spoiltKeptProgramChangesNothing();

private:
    void makeWindow();
    GainPanel *openInputGain();
    void stepInputGain(GainPanel *gain, int steps);

    // Both folders last for the whole run, not for one test. What one test writes is still there
    // in the next, so the tests use file names of their own and init() removes the kept programs.
    QTemporaryDir m_config;
    QTemporaryDir m_files;
    // The program the window edits in place. A test may also write into it directly, but must then
    // call programReplaced() or adopt(), so that the window or its history takes the change up.
    ProgramImage m_image;
    // The history's time in milliseconds. Apart from the reset in makeWindow() it moves only when
    // a test adds to it.
    qint64 m_now = 0;
    // Declared in the order they are built, since each may use those above it. Members are
    // destroyed in reverse, so the window would go first even without cleanup().
    std::unique_ptr<FakeWaiter> m_clock;
    std::unique_ptr<FakeSerialLink> m_link;
    std::unique_ptr<FakeDevice> m_device;
    std::unique_ptr<RecordingPrompts> m_prompts;
    std::unique_ptr<MainWindow> m_window;
};

// Runs once, before the first window exists, so that kept programs land in m_config, where
// keepAndSwitchOffline() looks for them.
void TestUndo::initTestCase()
{
    keepSettingsIn(m_config.path());
}

void TestUndo::init()
{
    // A kept program is a file and outlives the test that made it. Left in place, it would enable
    // the switch actions that switchToNothingKeptIsGreyed() expects to be off.
    for (Slot slot : {Slot::A, Slot::B})
        QFile::remove(AbSnapshots::path(slot));
    m_image.resetToDefaults();
    m_clock = std::make_unique<FakeWaiter>();
    m_link = std::make_unique<FakeSerialLink>(m_clock.get());
    m_device = std::make_unique<FakeDevice>(*m_link, "01");
    m_prompts = std::make_unique<RecordingPrompts>();
    makeWindow();
}

// Builds a window on the present image and fakes. It is apart from init() so that
// keptProgramOutlivesTheWindow() can start a second window over the same files. The pointers in
// Parts are borrowed; the test object keeps ownership.
void TestUndo::makeWindow()
{
    MainWindow::Parts parts;
    parts.link = m_link.get();
    parts.waiter = m_clock.get();
    parts.prompts = m_prompts.get();
    parts.backdrop = false;
    // Five port entries with only the first filled. The probe accepts a path that is not empty, so
    // /dev/fake0 is the single one that passes.
    parts.ports.paths = [] {
        return QStringList{QStringLiteral("/dev/fake0"), QString(), QString(), QString(), QString()};
    };
    parts.ports.probe = [](const QString &path) { return !path.isEmpty(); };
    parts.catalogueBase = m_files.filePath(QStringLiteral("catalogue"));
    m_window = std::make_unique<MainWindow>(m_image, parts);
    m_now = 0;
    // The clock reads m_now at each call, so adding to the member is enough to move time. It is
    // set before the test makes its first edit, so that the steps are timed by m_now from the
    // start.
    m_window->history().setClock([this] { return m_now; });
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestUndo::cleanup()
{
    // The window goes first because it holds plain pointers to the prompts, the link and the
    // clock. The device uses the link and the link uses the clock, so the clock goes last.
    m_window.reset();
    m_prompts.reset();
    m_device.reset();
    m_link.reset();
    m_clock.reset();
}

GainPanel *TestUndo::openInputGain()
{
    clickPicture(m_window.get(), 1097); // IN-1 gain
    return qobject_cast<GainPanel *>(m_window->panel(Kind::Gain));
}

// Steps of the input gain bar, each a notification of its own (as a held
// arrow key gives them), with the window's events between them.
void TestUndo::stepInputGain(GainPanel *gain, int steps)
{
    // A positive count lowers the stored gain, because the slider position is 205 minus the value:
    // 6 steps take 181 to 175. Settling inside the loop shows the history each step by itself and
    // not just the total.
    for (int i = 0; i < qAbs(steps); ++i) {
        gain->inputSlider()->triggerAction(steps > 0 ? QAbstractSlider::SliderSingleStepAdd
                                                     : QAbstractSlider::SliderSingleStepSub);
        settle();
    }
}

// Edits of three different fields give three steps, although the clock never moves. The six gain
// steps are one run and so one entry.
void TestUndo::threeEditsUndoneAndRedone()
{
    const ProgramImage start = m_image;
    GainPanel *gain = openInputGain();
    stepInputGain(gain, 6); // 181 (0.0 dB) down to 175
    QCOMPARE(m_image.inGain(0), 175);
    clickPicture(m_window.get(), 1046); // output A muted
    clickPicture(m_window.get(), 1013); // output A crossover
    auto *crossover = qobject_cast<CrossoverPanel *>(m_window->panel(Kind::Crossover));
    crossover->typeList(CrossoverPanel::LowPass)->setFocus();
    QTest::keyClick(crossover->typeList(CrossoverPanel::LowPass), Qt::Key_Down);
    const ProgramImage edited = m_image;
    QVERIFY(edited.lpType(0) != start.lpType(0));
    // An image that differs from the start in this field alone, so compare() supplies both texts
    // of the low-pass change and the test need not know which type comes next in the list.
    ProgramImage typeOnly = start;
    typeOnly.setLpType(0, edited.lpType(0));
    const FieldDifference type = ProgramComparison::compare(start, typeOnly).value(0);

    EditHistory &history = m_window->history();
    // The key press above was not followed by settle(), so the type change may still be waiting.
    // This takes it in before the texts are read.
    history.takeEdits();
    QCOMPARE(
        historyTexts(*m_window),
        (QStringList{EditHistory::StartOrigin, QStringLiteral("inputs/IN-1/inGain: 181 (0.0 dB) \u2192 175 (-3.0 dB)"),
                     QStringLiteral("outputs/Output-A/outputOn: 1 (on) \u2192 0 (muted)"),
                     QStringLiteral("outputs/Output-A/lpType: %1 \u2192 %2").arg(type.first, type.second)}));

    for (int i = 0; i < 3; ++i)
        history.undo();
    QCOMPARE(m_image, start);
    QVERIFY(!m_window->matrix().outputMuted(0)); // the views follow
    QCOMPARE(crossover->typeList(CrossoverPanel::LowPass)->currentIndex(), start.lpType(0));
    // For 181 the position is 24; with the edited 175 it was 30.
    QCOMPARE(gain->inputSlider()->sliderPosition(), 205 - 181);
    // Not connected: the image only.
    QVERIFY(m_link->writes().isEmpty());
    // The status names the step undone last, which is the oldest of the three.
    QCOMPARE(m_window->commandStatusText(),
             QStringLiteral("Undo: inputs/IN-1/inGain: 181 (0.0 dB) \u2192 175 (-3.0 dB)"));

    history.undo(); // nothing left: nothing happens
    QCOMPARE(m_image, start);

    for (int i = 0; i < 3; ++i)
        history.redo();
    QCOMPARE(m_image, edited);
    QVERIFY(m_window->matrix().outputMuted(0));
    QVERIFY(m_link->writes().isEmpty());
}

// Eight steps take 181 to 173 and two back give 175. Turning round does not end a run, and its one
// step spans the first value and the last, so a single undo returns to 181.
void TestUndo::scrollRunIsOneStep()
{
    const ProgramImage start = m_image;
    GainPanel *gain = openInputGain();
    for (int i = 0; i < 8; ++i) {
        stepInputGain(gain, 1);
        m_now += 120; // each step a little after the one before
    }
    stepInputGain(gain, -2);
    QCOMPARE(m_image.inGain(0), 175);

    EditHistory &history = m_window->history();
    history.takeEdits();
    QCOMPARE(history.stack().count(), 1);
    QCOMPARE(history.stack().text(0), QStringLiteral("inputs/IN-1/inGain: 181 (0.0 dB) \u2192 175 (-3.0 dB)"));
    history.undo();
    QCOMPARE(m_image, start);
    QVERIFY(!history.stack().canUndo());
}

void TestUndo::pauseOrOtherFieldEndsTheRun()
{
    GainPanel *gain = openInputGain();
    stepInputGain(gain, 2);
    // One millisecond beyond the gap closes the run: the first step ends at 179 and the next two
    // steps start a new one there.
    m_now += EditHistory::RunGapMs + 1; // the operator listened for a while
    stepInputGain(gain, 2);
    // The clock stands still from here on, so the change of field alone parts these runs. The same
    // panel object now shows IN-2, so the gain pointer stays in use and its bar edits the other
    // input.
    clickPicture(m_window.get(), 1109); // IN-2 gain: another field
    stepInputGain(gain, 1);
    clickPicture(m_window.get(), 1097);
    stepInputGain(gain, 1); // IN-1 again: a new run

    EditHistory &history = m_window->history();
    history.takeEdits();
    QCOMPARE(
        historyTexts(*m_window),
        (QStringList{EditHistory::StartOrigin, QStringLiteral("inputs/IN-1/inGain: 181 (0.0 dB) \u2192 179 (-1.0 dB)"),
                     QStringLiteral("inputs/IN-1/inGain: 179 (-1.0 dB) \u2192 177 (-2.0 dB)"),
                     QStringLiteral("inputs/IN-2/inGain: 181 (0.0 dB) \u2192 180 (-0.5 dB)"),
                     QStringLiteral("inputs/IN-1/inGain: 177 (-2.0 dB) \u2192 176 (-2.5 dB)")}));

    // A step undone and redone takes no more of its run.
    history.undo();
    history.redo();
    // Same field and same instant: without the undo and redo this would extend the last step.
    // Instead 176 to 175 becomes a fifth one.
    stepInputGain(gain, 1);
    history.takeEdits();
    QCOMPARE(history.stack().count(), 5);
}

// The value goes from 181 to 178 and back within one run. The first and last values are equal, so
// there is nothing to undo and the stack stays empty.
void TestUndo::runBackToItsStartLeavesNoStep()
{
    GainPanel *gain = openInputGain();
    stepInputGain(gain, 3);
    stepInputGain(gain, -3);
    m_window->history().takeEdits();
    QCOMPARE(m_window->history().stack().count(), 0);
}

// Two mutes are made and the second is undone; the edit that follows takes its place. The stack
// then holds output A and output B, and the final redo finds nothing to bring back, so IN-2 stays
// unmuted.
void TestUndo::newEditDropsTheRedo()
{
    clickPicture(m_window.get(), 1046);
    clickPicture(m_window.get(), 1111); // IN-2 muted
    EditHistory &history = m_window->history();
    history.undo();
    QCOMPARE(m_image.inMute(1), 0);
    QVERIFY(history.stack().canRedo());
    clickPicture(m_window.get(), 1047); // output B muted
    history.takeEdits();
    QVERIFY(!history.stack().canRedo());
    QCOMPARE(history.stack().count(), 2);
    history.redo();
    QCOMPARE(m_image.inMute(1), 0);
    QCOMPARE(m_image.outputOn(1), 0);
}

void TestUndo::keysUndoAndRedo()
{
    const ProgramImage start = m_image;
    clickPicture(m_window.get(), 1046);
    clickPicture(m_window.get(), 1047);
    const ProgramImage edited = m_image;
    QWidget *focus = m_window.get();
    focus->activateWindow();
    // Qt hands shortcuts to the active window, so the keys below would have no effect before this
    // wait succeeds.
    QVERIFY(QTest::qWaitForWindowActive(focus));

    QTest::keyClick(focus, Qt::Key_Z, Qt::ControlModifier);
    // The newest edit goes first: output B is on again while output A is still muted.
    QCOMPARE(m_image.outputOn(1), 1);
    QCOMPARE(m_image.outputOn(0), 0);
    QTest::keyClick(focus, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(m_image, start);
    // Redo answers to two key combinations, Ctrl+Shift+Z here and Ctrl+Y below; each brings back
    // one step.
    QTest::keyClick(focus, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(m_image.outputOn(0), 0);
    QTest::keyClick(focus, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(m_image, edited);
}

// A band's switch is held in the band flags beside the image, and the band's type does not change
// with it. Comparing images would therefore miss this edit, so the flags and the panel are checked
// as well.
void TestUndo::bandSwitchComesBackWithTheSwitches()
{
    m_image.setOutputBand(0, 1, PeqBand{1, 60, 30, 20}); // a peaking band in output A
    // Tells the window about the band written straight into the image. It also starts the history
    // afresh, so the switch below is step 0.
    m_window->programReplaced(ProgramReplacement::FileOpen);
    clickPicture(m_window.get(), 1019); // output A PEQ
    BandEditor &editor = qobject_cast<OutputPeqPanel *>(m_window->panel(Kind::OutputPeq))->editor();
    QVERIFY(m_window->bandFlags().output[0][1] != 0);

    click(editor.onSwitch(1)); // switched off: the type stays in the image
    QCOMPARE(m_window->bandFlags().output[0][1], 0);
    QCOMPARE(m_image.outputBand(0, 1).type, quint8(1));
    EditHistory &history = m_window->history();
    history.takeEdits();
    QCOMPARE(history.stack().text(0), QStringLiteral("outputs/Output-A/bands/band 2/switch: on \u2192 off"));

    history.undo();
    QCOMPARE(m_window->bandFlags().output[0][1], 1);
    // isHidden() reads the picture's own state, so the check does not depend on whether its
    // parents are on the screen.
    QVERIFY(!editor.onSwitch(1)->isHidden()); // the panel shows it on again
    history.redo();
    QCOMPARE(m_window->bandFlags().output[0][1], 0);
    QVERIFY(editor.onSwitch(1)->isHidden());
}

// Works on a ProgramState of its own and not on the window's. The device's program is the image
// with type 0 put into each band that is switched off; the band's other three values stay, so it
// can be switched on again unchanged.
void TestUndo::deviceProgramSilencesSwitchedOffBands()
{
    ProgramState state;
    for (int i : {0, 1})
        state.image.setPeqOn(i, 1);
    state.image.setOutputBand(2, 0, PeqBand{1, 60, 30, 20});
    state.image.setInputBand(0, 4, PeqBand{2, 50, 30, 20});
    state.image.setInputBand(1, 4, PeqBand{2, 50, 30, 20});
    state.flags.setFromImage(state.image);
    QCOMPARE(state.deviceProgram(), state.image);

    // Band 0 of output 2 goes from type 1 to 0 and band 4 of input 0 from 2 to 0. The same band of
    // input 1 keeps type 2, as its flag is untouched.
    state.flags.output[2][0] = 0;
    state.flags.input[0][4] = 0;
    ProgramImage expected = state.image;
    expected.setOutputBand(2, 0, PeqBand{0, 60, 30, 20});
    expected.setInputBand(0, 4, PeqBand{0, 50, 30, 20});
    QCOMPARE(state.deviceProgram(), expected);

    // "PEQ ON" off on IN-2: its live switches are cleared, the device keeps
    // the bands its saved switches were sent with.
    state.image.setPeqOn(1, 0);
    // The flags of input 1 are now all 0, yet its band 4 is still expected with type 2: while PEQ
    // is off for an input, its cleared flags must not silence the bands.
    state.flags.input[1].fill(0);
    expected.setPeqOn(1, 0);
    QCOMPARE(state.deviceProgram(), expected);
}

void TestUndo::dialogIsOneNamedStep()
{
    // Input Select: every click stores and sends a mode; the dialog is one step.
    const int mode = m_image.inputSelectMode();
    // Plays the operator while the dialog is open. Two modes are chosen, and the single step must
    // still start from the mode that held before the dialog.
    m_prompts->onDialog = [this](QDialog &dialog) {
        if (InputSelectDialog *select = m_window->routing().inputSelectDialog()) {
            emit select->modeChosen(2);
            emit select->modeChosen(3);
        }
        return int(dialog.result());
    };
    m_window->openInputSelect();
    m_prompts->onDialog = nullptr;
    QCOMPARE(m_image.inputSelectMode(), 3);
    EditHistory &history = m_window->history();
    QCOMPARE(history.stack().count(), 1);
    QVERIFY2(history.stack().text(0).startsWith(QStringLiteral("Input Select: system/inputSelectMode: %1").arg(mode)),
             qPrintable(history.stack().text(0)));
    history.undo();
    QCOMPARE(m_image.inputSelectMode(), mode);
}

void TestUndo::catalogueEntryIsOneStep()
{
    const QString folder = Catalogue::entryFolder(m_files.filePath(QStringLiteral("catalogue")));
    QVERIFY(QDir().mkpath(folder));
    ProgramImage entry;
    entry.setOutGain(1, 150);
    entry.setHpFreqIndex(2, 30);
    QFile f(folder + QLatin1Char('/') + Catalogue::fileNameFor(QStringLiteral("Stage")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(entry.toByteArray());
    f.close();

    clickPicture(m_window.get(), 1046); // output A muted first
    const ProgramState before = m_window->history().current();
    // Index 0 is the entry written above, the only one this test puts into the catalogue.
    m_prompts->onDialog = [](QDialog &dialog) {
        if (auto *list = qobject_cast<CustomConfigurationDialog *>(&dialog))
            emit list->applyRequested(0);
        return int(QDialog::Accepted);
    };
    qobject_cast<QPushButton *>(m_window->button(1009))->click();
    EditHistory &history = m_window->history();
    // Polls with events running, so the dialog callback has to stay in place until the step has
    // arrived.
    QTRY_COMPARE(history.stack().count(), 2);
    m_prompts->onDialog = nullptr;
    QCOMPARE(m_image.outGain(1), 150);
    // The entry brings two changes, the gain and the high-pass frequency. The third is output A,
    // muted above and on in the entry.
    QCOMPARE(history.stack().text(1), QStringLiteral("Custom Configuration (3 changes)"));
    // Applying an entry keeps the origin and the earlier steps, unlike opening a program file.
    QCOMPARE(history.origin(), EditHistory::StartOrigin);

    history.undo();
    QVERIFY(history.current() == before);
    QVERIFY(m_window->matrix().outputMuted(0));
}

void TestUndo::equaliserImportIsOneStep()
{
    // The import goes into the output whose PEQ panel is open, so this click decides the target
    // named in the step.
    clickPicture(m_window.get(), 1019); // output A PEQ
    // current() holds the image together with the band flags, so comparing it after the undo
    // covers both.
    const ProgramState before = m_window->history().current();
    const QString path = m_files.filePath(QStringLiteral("filters.txt"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("Filter 1: ON PK Fc 100 Hz Gain -3 dB Q 2\nFilter 2: ON LSC Fc 80 Hz Gain 4 dB\n");
    f.close();
    m_prompts->openPath = path;
    m_prompts->onDialog = [](QDialog &) { return int(QDialog::Accepted); }; // "Apply" in the preview
    m_window->graphMenu().importEqualiser();
    m_prompts->onDialog = nullptr;
    QCOMPARE(m_image.outputBand(0, 0).type, quint8(1));

    EditHistory &history = m_window->history();
    history.takeEdits();
    QCOMPARE(history.stack().count(), 1);
    QVERIFY2(history.stack().text(0).startsWith(QLatin1String("Equaliser import into Output-A (")),
             qPrintable(history.stack().text(0)));
    history.undo();
    QVERIFY(history.current() == before);
}

// A step recorded against the old program has no meaning in a new one, so opening a file must
// empty the stack and leave undo without effect.
void TestUndo::wholeProgramClearsTheHistory()
{
    clickPicture(m_window.get(), 1046);
    const QString path = m_files.filePath(QStringLiteral("hall.kvr"));
    ProgramImage hall;
    hall.setOutGain(3, 170);
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(hall.toByteArray());
    f.close();

    m_prompts->openPath = path;
    qobject_cast<QPushButton *>(m_window->button(1002))->click(); // File Open
    QTRY_COMPARE(m_image.outGain(3), 170);
    EditHistory &history = m_window->history();
    QCOMPARE(history.stack().count(), 0);
    QCOMPARE(history.origin(), QStringLiteral("Program replaced: configuration file opened"));
    history.undo();
    QCOMPARE(m_image.outGain(3), 170);
    // Output A is on because the file holds the default there, not because the mute was undone.
    QCOMPARE(m_image.outputOn(0), 1);
}

void TestUndo::uploadAtConnectClearsTheHistory()
{
    clickPicture(m_window.get(), 1046);
    m_window->history().takeEdits();
    // Checked first, so that the 0 further down shows a cleared stack and not an edit that was
    // never recorded.
    QCOMPARE(m_window->history().stack().count(), 1);
    // A value the window's program does not have; finding it in the image afterwards shows that
    // the upload took place.
    m_device->program.setOutGain(2, 160);
    m_prompts->onDialog = [](QDialog &dialog) { return connectOnFirstPort(dialog); };
    m_window->openConnectDialog(1);
    m_prompts->onDialog = nullptr;
    QVERIFY(m_window->session().connected);
    QCOMPARE(m_image.outGain(2), 160);
    QCOMPARE(m_window->history().stack().count(), 0);
    QCOMPARE(m_window->history().origin(), QStringLiteral("Program replaced: upload from the device"));
}

// Undo puts back the fields of its step and not a whole older image. The program number and name,
// changed after the step, must survive both undo and redo.
void TestUndo::programMemoryChangesAreNotUndone()
{
    clickPicture(m_window.get(), 1046);
    EditHistory &history = m_window->history();
    history.takeEdits();
    // What a store into slot 7 leaves in the image: its number and name.
    m_image.setProgramId(7);
    m_image.setProgramName("Stage left");
    // Makes the present image the one the history compares with, without a step. The count below
    // stays at 1.
    history.adopt();
    QCOMPARE(history.stack().count(), 1);
    history.undo();
    QCOMPARE(m_image.outputOn(0), 1);
    QCOMPARE(m_image.programId(), 7);
    // The expected name is read back from an image too, so both sides have the form that
    // setProgramName() gives them.
    ProgramImage named;
    named.setProgramName("Stage left");
    QCOMPARE(m_image.programName(), named.programName());
    history.redo();
    QCOMPARE(m_image.outputOn(0), 0);
    QCOMPARE(m_image.programId(), 7);
}

void TestUndo::historyWindowNamesEachStep()
{
    clickPicture(m_window.get(), 1046);
    QMenu *menu = m_window->graphMenu().menu();
    QAction *show = nullptr;
    for (QAction *a : menu->actions())
        if (a->text() == EditCommands::HistoryText)
            show = a;
    QVERIFY(show);
    show->trigger();
    HistoryWindow *window = m_window->editCommands().historyWindow();
    QVERIFY(window);
    QTRY_VERIFY(window->isVisible());
    QAbstractItemModel *model = window->view()->model();
    // QUndoView shows one row more than there are steps: row 0 is the state before the first, so a
    // single mute gives two rows.
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(model->index(0, 0).data().toString(), EditHistory::StartOrigin);
    QCOMPARE(model->index(1, 0).data().toString(),
             QStringLiteral("outputs/Output-A/outputOn: 1 (on) \u2192 0 (muted)"));

    // Choosing the first entry undoes everything after it.
    window->view()->setCurrentIndex(model->index(0, 0));
    QCOMPARE(m_image.outputOn(0), 1);

    // The open history window has to follow a replaced program: the same model shrinks to its
    // first row, which now carries the new origin.
    m_window->programReplaced(ProgramReplacement::Recall);
    QCOMPARE(model->rowCount(), 1);
    QCOMPARE(model->index(0, 0).data().toString(),
             QStringLiteral("Program replaced: recall of program ") + m_image.programIdText());
}

void TestUndo::keepAndSwitchOffline()
{
    EditCommands &commands = m_window->editCommands();
    clickPicture(m_window.get(), 1046);
    const ProgramState a = m_window->history().current();
    commands.keepAction(Slot::A)->trigger();
    QCOMPARE(m_window->commandStatusText(), QStringLiteral("The program is kept as A"));
    QVERIFY(QFile::exists(m_config.filePath(QStringLiteral("Corvane/ab-a.kvr"))));
    QVERIFY(commands.switchAction(Slot::A)->isEnabled());

    GainPanel *gain = openInputGain();
    stepInputGain(gain, 4);
    clickPicture(m_window.get(), 1047);
    const ProgramImage edited = m_image;

    // A holds output A muted, so that stays. What came later goes: the IN-1 gain returns from 177
    // to 181 and output B is on again, which are the 2 changes named in the step's text.
    commands.switchAction(Slot::A)->trigger();
    QCOMPARE(m_image, a.image);
    QVERIFY(m_window->history().current() == a);
    QVERIFY(m_link->writes().isEmpty());
    QCOMPARE(m_window->commandStatusText(), QStringLiteral("Switched to A (not connected: the window's program only)"));
    QVERIFY(m_prompts->messages.isEmpty());

    // The switch is an edit like any other.
    EditHistory &history = m_window->history();
    QCOMPARE(history.stack().text(history.stack().count() - 1), QStringLiteral("Switch to A (2 changes)"));
    history.undo();
    QCOMPARE(m_image, edited);
}

void TestUndo::switchToNothingKeptIsGreyed()
{
    EditCommands &commands = m_window->editCommands();
    QVERIFY(!commands.switchAction(Slot::A)->isEnabled());
    QVERIFY(!commands.switchAction(Slot::B)->isEnabled());
    QVERIFY(commands.keepAction(Slot::B)->isEnabled());
    // F6 with nothing kept as B does nothing.
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    clickPicture(m_window.get(), 1046);
    const ProgramImage edited = m_image;
    QTest::keyClick(m_window.get(), Qt::Key_F6);
    QCOMPARE(m_image, edited);
    QVERIFY(m_prompts->messages.isEmpty());
    // F5 switches once A is kept.
    commands.keep(Slot::A);
    // Makes the image differ from A, so that F5 has something to change. Output A muted again
    // shows that the switch happened.
    clickPicture(m_window.get(), 1087); // unmuted again
    QTest::keyClick(m_window.get(), Qt::Key_F5);
    QCOMPARE(m_image, edited);
}

void TestUndo::keptProgramOutlivesTheWindow()
{
    clickPicture(m_window.get(), 1019); // output A PEQ
    m_image.setOutputBand(0, 0, PeqBand{1, 60, 30, 20});
    // Has the window take up the band written above as switched on, so that the click below
    // switches it off.
    m_window->programReplaced(ProgramReplacement::FileOpen);
    BandEditor &editor = qobject_cast<OutputPeqPanel *>(m_window->panel(Kind::OutputPeq))->editor();
    click(editor.onSwitch(0)); // a band in use but switched off
    const ProgramState kept = m_window->history().current();
    m_window->editCommands().keep(Slot::B);

    // The window works on m_image, so it has to go before the image is reset. After the reset the
    // kept band can come back only from the file.
    m_window.reset();
    m_image.resetToDefaults();
    makeWindow();
    EditCommands &commands = m_window->editCommands();
    QVERIFY(commands.switchAction(Slot::B)->isEnabled());
    QVERIFY(!commands.switchAction(Slot::A)->isEnabled());
    QVERIFY(commands.switchTo(Slot::B));
    QVERIFY(m_window->history().current() == kept);
    // The kept band has type 1, so flags worked out from the image alone would show it on. The 0
    // proves that the switches were kept along with the program.
    QCOMPARE(m_window->bandFlags().output[0][0], 0);
}

// When the kept file cannot be read as a program, switchTo() returns false and shows one message,
// and the edits made since are left alone.
void TestUndo::spoiltKeptProgramChangesNothing()
{
    m_window->editCommands().keep(Slot::A);
    QFile f(AbSnapshots::path(Slot::A));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("not a program");
    f.close();
    // Moves the image away from the defaults, so that falling back to a default program would also
    // be noticed.
    clickPicture(m_window.get(), 1046);
    const ProgramImage edited = m_image;

    QVERIFY(!m_window->editCommands().switchTo(Slot::A));
    QCOMPARE(m_image, edited);
    QCOMPARE(m_prompts->messages.size(), 1);
    QCOMPARE(m_prompts->messages[0].title, QStringLiteral("Switch to A"));
    QVERIFY2(m_prompts->messages[0].text.contains(QLatin1String("The window's program is unchanged.")),
             qPrintable(m_prompts->messages[0].text));
}

// Supplies main() with an application object and runs the private slots as tests. The class is
// declared in a .cpp file, so its generated meta-object code has to be included below.
QTEST_MAIN(TestUndo)
#include "tst_undo.moc"
