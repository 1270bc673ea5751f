/*
 * Drives a real main window through its graph menu and checks what becomes of the program image,
 * the band switches, the frames on the fake line, the files and the messages. Before every test
 * row a fresh set of fakes and a window are built around one shared image; a test then prepares
 * the image or the fake device, clicks a cell to choose the channel, sets the prompts' answers and
 * runs a menu command. The answers have to be in place beforehand, because a command returns only
 * after its dialogs are done. Expected images mostly come from calling the import, export or
 * comparison code directly on a copy of the starting state, so that the window is held to the same
 * result as the library.
 */
#include "RecordingPrompts.h"
#include "TestFiles.h"
#include "TestSettings.h"
#include "WindowDriving.h"

#include "FakeDevice.h"
#include "FakeSerialLink.h"
#include "FakeWaiter.h"

#include "files/ConfigFile.h"
#include "files/EqChannel.h"
#include "files/EqExport.h"
#include "files/EqFilterText.h"
#include "files/EqFit.h"
#include "files/EqImport.h"
#include "link/CommandBodies.h"
#include "model/ProgramComparison.h"
#include "model/ProgramImage.h"
#include "model/ValueTables.h"
#include "response/GraphPens.h"
#include "ui/controls/HandCursorPicture.h"
#include "ui/dialogs/ComparisonDialog.h"
#include "ui/dialogs/EqImportPreview.h"
#include "ui/dialogs/EqPreviewGraph.h"
#include "ui/main/ChannelBandSwitches.h"
#include "ui/main/EditCommands.h"
#include "ui/main/EqualiserExchangeActions.h"
#include "ui/main/GraphMenu.h"
#include "ui/main/MainWindow.h"
#include "ui/panels/BandEditor.h"
#include "ui/panels/InputPeqPanel.h"
#include "ui/panels/OutputPeqPanel.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <csignal>
#include <optional>
#include <sys/resource.h>

namespace {

using Kind = EditorPanel::Kind;
using Icon = UserPrompts::Icon;

// Cells of the channel matrix.
constexpr int In1Peq = 1101;
constexpr int In2Peq = 1107;
constexpr int In2Delay = 1105;
constexpr int In1Gain = 1097;
constexpr int OutBCrossover = 1014;
constexpr int OutCPeq = 1021;
constexpr int OutDGain = 1043;

// Three filters and a preamp, as an equaliser configuration holds them.
const char *const ThreeFilters = "Preamp: -4.5 dB\n"
                                 "Filter 1: ON PK Fc 63.0 Hz Gain -5.0 dB Q 4.33\n"
                                 "Filter 2: ON LSC Fc 105 Hz Gain 5.5 dB\n"
                                 "Filter 3: ON PK Fc 1010 Hz Gain -3.2 dB Q 2.00\n";
// Has neither preamp nor delay, so an import of it changes bands and at most the PEQ switch. The
// tests rely on the first filter becoming type 5 and the second type 3.
const char *const TwoFilters = "Filter 1: ON NO Fc 3000 Hz Q 10.0\n"
                               "Filter 2: ON HSC Fc 8000 Hz Gain -2.0 dB\n";
// More filters than an output has bands, fewer than an input has.
const char *const SixFilters = "Filter 1: ON PK Fc 45 Hz Gain -6.5 dB Q 3.0\n"
                               "Filter 2: ON PK Fc 120 Hz Gain 3.0 dB Q 1.2\n"
                               "Filter 3: ON LSC Fc 90 Hz Gain 4.0 dB\n"
                               "Filter 4: ON PK Fc 900 Hz Gain -2.5 dB Q 2.0\n"
                               "Filter 5: ON PK Fc 3500 Hz Gain 2.0 dB Q 4.0\n"
                               "Filter 6: ON HSC Fc 9000 Hz Gain -3.0 dB\n";

// The graph of the preview against the curves of `r`.
void checkPreviewCurves(const EqImportPreview &preview, const EqChannel &channel, const char *text)
{
    // The bands are read from the image the preview would store, so the device curve is checked
    // against the values an Apply would leave in the program, not against the filters of the text.
    QList<PeqBand> bands;
    for (int b = 0; b < channel.bandCount(); ++b)
        bands << channel.band(preview.importResult().image, b);
    // The file's curve depends on the text alone and stays the same whatever number of bands is
    // chosen.
    QCOMPARE(preview.graph()->fileCurve(), EqFit::textCurve(EqFilterText::parse(QString::fromLatin1(text)).filters));
    QCOMPARE(preview.graph()->deviceCurve(), EqFit::bandsCurve(bands));
}

// Chooses a page as the operator does. The id is turned into the widget's object name, 1101 into
// "cell1101". A failed check returns from this helper alone: the test is marked failed, but its
// caller runs on with the old page still shown.
void clickPicture(QWidget *window, int id)
{
    QWidget *w = window->findChild<QWidget *>(QStringLiteral("cell%1").arg(id));
    QVERIFY2(w, qPrintable(QStringLiteral("no cell %1").arg(id)));
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// Bands of every kind on IN-1, IN-2 and outputs A .. C.
void fillBands(ProgramImage &image)
{
    // Types run through 0 to 5, where 0 is None. IN-1 gets None at indexes 0 and 6, IN-2 at 4 and
    // 10, so both inputs hold bands that are off as well as on, at different places. At b = 10 the
    // values are 4, 100, 40, 50 on IN-1 and 0, 30, 10, 60 on IN-2, so nothing goes below zero or
    // past a byte.
    for (int b = 0; b < ProgramImage::InputBandCount; ++b) {
        image.setInputBand(0, b, PeqBand{quint8(b % 6), quint8(10 + 9 * b), quint8(4 * b), quint8(5 * b)});
        image.setInputBand(1, b, PeqBand{quint8((b + 2) % 6), quint8(100 - 7 * b), quint8(40 - 3 * b), quint8(6 * b)});
    }
    // The type is 1 plus a remainder of 5, so no output band is None: output A gets 1, 2, 3 and
    // output C gets 3, 4, 5. The k in the second value keeps the outputs distinct, so a band
    // written to the wrong output shows up.
    for (int k = 0; k < 3; ++k)
        for (int b = 0; b < ProgramImage::OutputBandCount; ++b)
            image.setOutputBand(k, b, PeqBand{quint8(1 + (k + b) % 5), quint8(30 + 20 * b + k), quint8(20 + b), 40});
    image.setHpType(2, 3);
    image.setHpFreqIndex(2, 20);
}

} // namespace

// The graph's right-click menu in the program's window, on a fake serial
// line: export and import of the shown channel's equaliser, and the program
// compared with a configuration file.
class TestGraphMenu : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test knows these three names: the first runs once before all tests, the other two around
    // every row of every test.
    void initTestCase();
    void init();
    void cleanup();

    // A slot ending in _data fills the table for the slot of the same name, which then runs once
    // per row and reads its columns with QFETCH.
    void rightClickOffersTheShownChannel_data();
    void rightClickOffersTheShownChannel();
    void offlineImportStoresAndSwitchesOn();
    void refusedTextChangesNothing_data();
    void refusedTextChangesNothing();
    void unreadableFileIsReported();
    void importSendsEveryBandOfTheChannel_data();
    void importSendsEveryBandOfTheChannel();
    void importIntoLinkedOutputEditsTheLead();
    void deviceThatStopsAnsweringEndsTheSending();
    void previewShowsTheFitAndOnlyApplyStores_data();
    void previewShowsTheFitAndOnlyApplyStores();
    void bandsToUseLimitTheImport_data();
    void bandsToUseLimitTheImport();
    void peqBoxSwitchesTheInputOn_data();
    void peqBoxSwitchesTheInputOn();
    void applySendsGainPeqAndDelayAfterTheBands_data();
    void applySendsGainPeqAndDelayAfterTheBands();
    void exportWritesTheLibraryText_data();
    void exportWritesTheLibraryText();
    void exportLeavesOutBandsSwitchedOff();
    void failedExportKeepsTheFile();
    void compareListsTheFieldsThatDiffer_data();
    void compareListsTheFieldsThatDiffer();
    void compareRefusesAnUnusableFile();
    void overlayDrawsAndTogglingOffRestoresTheGraph();
    void sumOfStartsWithTheSourcesOutputs();
    void saveWritesTheGraphAsShown();

private:
    // These helpers must not be slots, or Qt Test would run them as tests.
    void connectDevice();
    QString filterFile(const char *text, const QString &name = QStringLiteral("filters.txt"));
    void rightClickGraph();
    // The next import's preview answered by `answer` (by default "Apply"
    // as shown), through the dialog's own buttons.
    void answerPreview(const std::function<void(EqImportPreview &)> &answer = {}, bool apply = true);

    // Both folders last as long as the test object and are deleted with it. Files written by one
    // test are still in m_files when the next one runs, so names are either reused on purpose or
    // made distinct.
    QTemporaryDir m_config;
    QTemporaryDir m_files;
    // The window edits this very object, which is why tests can read the outcome of a command here
    // and can also change the program without the window knowing. It outlives each window and is
    // therefore reset in init().
    ProgramImage m_image;
    // Owned by the fixture from init() to cleanup(). The window and the fakes refer to one
    // another, so the order of creation and deletion matters.
    FakeWaiter *m_clock = nullptr;
    FakeSerialLink *m_link = nullptr;
    FakeDevice *m_device = nullptr;
    RecordingPrompts *m_prompts = nullptr;
    MainWindow *m_window = nullptr;
};

// Runs before the first init(), so the settings folder is already redirected when the first window
// is made.
void TestGraphMenu::initTestCase()
{
    keepSettingsIn(m_config.path());
    QVERIFY(m_files.isValid());
}

// Gives each row its own window and fakes, so no recorded frame, message or prepared answer
// carries over from the row before.
void TestGraphMenu::init()
{
    m_image.resetToDefaults();
    m_clock = new FakeWaiter;
    // The link is handed the clock and the device is handed the link, so they are made in this
    // order; the window comes last because it is given all of them.
    m_link = new FakeSerialLink(m_clock);
    m_device = new FakeDevice(*m_link, "01");
    m_prompts = new RecordingPrompts;
    MainWindow::Parts parts;
    parts.link = m_link;
    parts.waiter = m_clock;
    parts.prompts = m_prompts;
    parts.backdrop = false;
    // Five port entries of which one has a path. Together with the probe below, which accepts a
    // path that is not empty, exactly one port can be connected.
    parts.ports.paths = [] {
        return QStringList{QStringLiteral("/dev/fake0"), QString(), QString(), QString(), QString()};
    };
    parts.ports.probe = [](const QString &path) { return !path.isEmpty(); };
    m_window = new MainWindow(m_image, parts);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void TestGraphMenu::cleanup()
{
    // The window goes first since it holds pointers to the others, and the rest follow in reverse
    // order of creation. The pointers are not cleared; init() assigns new ones before they are
    // used again.
    delete m_window;
    delete m_prompts;
    delete m_device;
    delete m_link;
    delete m_clock;
}

// Goes through the connect dialog and checks that a session came up. Tests that need particular
// contents fill m_device->program before calling this and read m_image after it, counting on the
// connection to bring the device's program into the window. Frames exchanged here are on record
// too, so tests note the number of writes afterwards and look at later ones only.
void TestGraphMenu::connectDevice()
{
    m_prompts->onDialog = [](QDialog &dialog) { return connectOnFirstPort(dialog); };
    m_window->openConnectDialog(1);
    // Cleared so that a dialog opened later is not mistaken for the connect dialog; tests that
    // expect another one install their own handler.
    m_prompts->onDialog = nullptr;
    QVERIFY(m_window->session().connected);
}

// Writes the text into the shared folder, replacing an earlier file of that name. The name matters
// to the tests, because the import report and the preview's title quote it.
QString TestGraphMenu::filterFile(const char *text, const QString &name)
{
    const QString path = m_files.filePath(name);
    writeFile(path, QByteArray(text));
    return path;
}

// Nothing is opened here: the handler is stored and runs when the next import shows its preview.
// `answer` and `apply` are captured by value because this call has returned by then. A caller's
// lambda may still capture its locals by reference, since importEqualiser() finishes before the
// test function does.
void TestGraphMenu::answerPreview(const std::function<void(EqImportPreview &)> &answer, bool apply)
{
    m_prompts->onDialog = [answer, apply](QDialog &dialog) {
        auto *preview = qobject_cast<EqImportPreview *>(&dialog);
        // A dialog other than the import preview is turned down rather than cast blindly, so an
        // unexpected one ends as a cancelled command.
        if (!preview)
            return int(QDialog::Rejected);
        // A check that fails inside `answer` returns from that lambda only; the click below still
        // happens and the dialog is still closed.
        if (answer)
            answer(*preview);
        // The result is read from the dialog after a real click, so a button that is not wired up
        // would not pass as an Apply.
        QTest::mouseClick(apply ? preview->applyButton() : preview->cancelButton(), Qt::LeftButton);
        return preview->result();
    };
}

// Sends the context menu event straight to the graph widget, with the same point in widget and in
// screen coordinates. The event may live on the stack because sendEvent() returns after it has
// been handled.
void TestGraphMenu::rightClickGraph()
{
    QWidget *graph = m_window->findChild<QWidget *>(QStringLiteral("graph1259"));
    QVERIFY(graph);
    // What the window system delivers for a right click.
    const QPoint at(200, 100);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, graph->mapToGlobal(at));
    QApplication::sendEvent(graph, &event);
}

void TestGraphMenu::rightClickOffersTheShownChannel_data()
{
    QTest::addColumn<int>("cell");
    QTest::addColumn<QString>("channel");
    // Cell 0 stands for no click at all, which tests the page the window starts with.
    QTest::newRow("start: Output-A crossover") << 0 << "Output-A";
    QTest::newRow("IN-1 PEQ") << In1Peq << "IN-1";
    QTest::newRow("IN-2 PEQ") << In2Peq << "IN-2";
    QTest::newRow("IN-2 delay") << In2Delay << "IN-2";
    QTest::newRow("IN-1 gain") << In1Gain << "IN-1";
    QTest::newRow("Output-B crossover") << OutBCrossover << "Output-B";
    QTest::newRow("Output-C PEQ") << OutCPeq << "Output-C";
    QTest::newRow("Output-D gain") << OutDGain << "Output-D";
}

// The menu belongs to the channel of the page on show, whichever page of that channel it is: the
// IN-2 delay cell gives "IN-2" just as its PEQ cell does.
void TestGraphMenu::rightClickOffersTheShownChannel()
{
    QFETCH(int, cell);
    QFETCH(QString, channel);
    if (cell)
        clickPicture(m_window, cell);
    // Taken before the menu opens and compared after it closes, to prove that showing the menu
    // does not move or resize the graph.
    const QRect before = m_window->findChild<QWidget *>(QStringLiteral("graph1259"))->geometry();
    rightClickGraph();
    QMenu *menu = m_window->graphMenu().menu();
    // Waits with a timeout, as the menu need not be visible at the moment the event returns.
    QTRY_VERIFY(menu->isVisible());
    QStringList texts;
    for (QAction *a : menu->actions())
        if (!a->isSeparator())
            texts << a->text();
    // The whole list is compared in order, so adding, renaming or moving a menu entry has to be
    // followed here. The first text is the channel's name.
    QCOMPARE(texts, (QStringList{channel, GraphMenu::ExportText, GraphMenu::ImportText, GraphMenu::CompareText,
                                 GraphMenu::ShowOutputsText, GraphMenu::ShowInputsText, GraphMenu::ShowSumText,
                                 GraphMenu::SumOfText, GraphMenu::SaveText, EditCommands::HistoryText,
                                 QStringLiteral("Keep as A"), QStringLiteral("Keep as B"),
                                 QStringLiteral("Switch to A"), QStringLiteral("Switch to B")}));
    QVERIFY(!menu->actions().constFirst()->isEnabled()); // the channel's name is no command
    menu->hide();
    QCOMPARE(m_window->findChild<QWidget *>(QStringLiteral("graph1259"))->geometry(), before);
    QVERIFY(m_prompts->messages.isEmpty());
}

// Import without a device: the image, the band switches, the page and the report must all follow,
// and nothing may go out on the line.
void TestGraphMenu::offlineImportStoresAndSwitchesOn()
{
    fillBands(m_image);
    m_image.setPeqOn(1, 1); // the switches show "ON" only while the equaliser is on
    clickPicture(m_window, In2Peq);
    const ProgramImage before = m_image;
    const BandActiveFlags flagsBefore = m_window->bandFlags();
    const QImage graphBefore = m_window->graphImage();
    // Worked out from a copy of the starting image before the menu is used. Afterwards m_image
    // must equal it in full, so a stray change to another field fails as well.
    const EqImportResult expected
        = EqImport::importText(before, EqChannel::input(1), QString::fromLatin1(ThreeFilters));
    QCOMPARE(expected.outcome, EqImportResult::Outcome::Snapped); // the preamp is left out

    answerPreview();
    m_prompts->openPath = filterFile(ThreeFilters);
    m_window->graphMenu().importEqualiser();

    QCOMPARE(m_prompts->fileRequests.size(), 1);
    // The single file request was for opening, not for saving.
    QVERIFY(!m_prompts->fileRequests[0].save);
    QCOMPARE(m_image, expected.image);
    for (int b = 0; b < ProgramImage::InputBandCount; ++b)
        QCOMPARE(m_image.inputBand(0, b), before.inputBand(0, b));
    const BandActiveFlags &flags = m_window->bandFlags();
    // Three filters switch on bands 1 to 3 and leave the eight None bands off. This holds for the
    // live switches and for the saved ones, which differ while PEQ is off but agree here because
    // it was switched on above. IN-1 keeps its switches.
    for (int b = 0; b < ProgramImage::InputBandCount; ++b) {
        QCOMPARE(flags.input[1][size_t(b)], b < 3 ? 1 : 0);
        QCOMPARE(flags.savedInput[1][size_t(b)], b < 3 ? 1 : 0);
        QCOMPARE(flags.input[0][size_t(b)], flagsBefore.input[0][size_t(b)]);
    }
    QVERIFY(m_link->writes().isEmpty());

    // The page shown follows: IN-2's switches and the graph.
    auto *panel = qobject_cast<InputPeqPanel *>(m_window->panel(Kind::InputPeq));
    // A band's ON switch is on show while the band is in use: bands 1 and 3 have theirs, band 4 is
    // None after the import and has it hidden.
    QVERIFY(!panel->editor().onSwitch(0)->isHidden());
    QVERIFY(!panel->editor().onSwitch(2)->isHidden());
    QVERIFY(panel->editor().onSwitch(3)->isHidden());
    QVERIFY(!panel->editor().inUseSelector(1)->isHidden());
    QVERIFY(m_window->graphImage() != graphBefore);

    QCOMPARE(m_prompts->messages.size(), 1);
    const RecordingPrompts::Message &m = m_prompts->messages[0];
    QCOMPARE(m.title, QStringLiteral("Import equaliser"));
    QCOMPARE(m.icon, Icon::Warning);
    QVERIFY2(
        m.text.contains(QLatin1String("filters.txt: 3 filters into bands 1 to 3 of IN-2; bands 4 to 11 set to None.")),
        qPrintable(m.text));
    QVERIFY(m.text.contains(QLatin1String("Not connected")));
    // Every remark of the library has to reach the operator, so each line is looked up in the
    // message text.
    for (const EqMessage &line : expected.messages)
        QVERIFY2(m.text.contains(line.lineText()), qPrintable(line.lineText()));
    QVERIFY2(m.text.contains(QLatin1String("line 1: Preamp -4.5 dB: gain of IN-2 set to -4.5 dB")), qPrintable(m.text));
    // The preamp of -4.5 dB ends nine steps below the zero point of the gain, which is half a
    // decibel a step.
    QCOMPARE(m_image.inGain(1), Units::GainZeroDb - 9);
}

void TestGraphMenu::refusedTextChangesNothing_data()
{
    QTest::addColumn<int>("cell");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("low-pass on IN-1") << In1Peq
                                      << QByteArray("Filter 1: ON PK Fc 63 Hz Gain -5 dB Q 4\n"
                                                    "Filter 2: ON LP Fc 100 Hz\n")
                                      << "line 2: ";
    QTest::newRow("graphic equaliser on Output-C") << OutCPeq
                                                   << QByteArray("Filter 1: ON PK Fc 63 Hz Gain -5 dB Q 4\n"
                                                                 "GraphicEQ: 25 -3; 40 -2; 63 0\n")
                                                   << "line 2: ";
    QTest::newRow("condition") << In1Peq
                               << QByteArray("If: sampleRate == 48000\nFilter 1: ON PK Fc 63 Hz Gain 1 dB Q 1\n")
                               << "line 1: ";
    // Without a filter line there is no offending line to name, so the refusal describes the text
    // instead.
    QTest::newRow("no filter lines") << In1Peq << QByteArray("just a note\n") << "not a filter text";
}

// A refused text must leave the image and the switches alone and give one error message.
void TestGraphMenu::refusedTextChangesNothing()
{
    QFETCH(int, cell);
    QFETCH(QByteArray, text);
    QFETCH(QString, refusal);
    fillBands(m_image);
    // fillBands() changed the image without the window knowing, so the switches are brought in
    // line with it first; otherwise the comparison below would start from switches that do not
    // match the bands.
    m_window->bandFlags().setFromImage(m_image);
    clickPicture(m_window, cell);
    const ProgramImage before = m_image;
    const BandActiveFlags flags = m_window->bandFlags();

    // The prepared answer is Apply. Should a preview appear after all, it would be stored and the
    // image comparison would fail too.
    answerPreview();
    m_prompts->openPath = filterFile(text.constData(), QStringLiteral("refused.txt"));
    m_window->graphMenu().importEqualiser();

    QVERIFY(m_prompts->dialogTitles.isEmpty()); // no preview of a refused text
    QCOMPARE(m_image, before);
    QVERIFY(m_window->bandFlags().input == flags.input);
    QVERIFY(m_window->bandFlags().savedInput == flags.savedInput);
    QVERIFY(m_window->bandFlags().output == flags.output);
    QCOMPARE(m_prompts->messages.size(), 1);
    const RecordingPrompts::Message &m = m_prompts->messages[0];
    QCOMPARE(m.icon, Icon::Error);
    QVERIFY2(m.text.startsWith(QLatin1String("Nothing was imported")), qPrintable(m.text));
    QVERIFY2(m.text.contains(refusal), qPrintable(m.text));
}

// Covers a path that leads nowhere and a file dialog that was cancelled. The first is an error
// with the reason, the second is no error and stays silent.
void TestGraphMenu::unreadableFileIsReported()
{
    clickPicture(m_window, In1Peq);
    const ProgramImage before = m_image;
    m_prompts->openPath = m_files.filePath(QStringLiteral("missing.txt"));
    m_window->graphMenu().importEqualiser();
    QCOMPARE(m_image, before);
    QCOMPARE(m_prompts->messages.size(), 1);
    QCOMPARE(m_prompts->messages[0].icon, Icon::Error);
    QVERIFY(m_prompts->messages[0].text.endsWith(QLatin1String("missing.txt: the file does not exist")));

    // Cancelled: nothing at all.
    m_prompts->openPath.clear();
    m_window->graphMenu().importEqualiser();
    QCOMPARE(m_prompts->messages.size(), 1);
}

void TestGraphMenu::importSendsEveryBandOfTheChannel_data()
{
    QTest::addColumn<bool>("linked");
    QTest::addColumn<int>("cell");
    QTest::addColumn<char>("digit");
    // The digit addresses the input in the command: 1 and 2 for a single one, 0 for both while
    // they are linked.
    QTest::newRow("IN-1") << false << In1Peq << '1';
    QTest::newRow("IN-2") << false << In2Peq << '2';
    QTest::newRow("IN-2 linked") << true << In2Peq << '0';
}

// All 11 bands have to be sent although the text holds two filters, because the other nine are set
// to None and the device still has their old values.
void TestGraphMenu::importSendsEveryBandOfTheChannel()
{
    QFETCH(bool, linked);
    QFETCH(int, cell);
    QFETCH(char, digit);
    fillBands(m_device->program);
    m_device->program.setInputLink(linked);
    // Linked inputs share one set of bands, so IN-1 is given those of IN-2 before the window reads
    // the program.
    if (linked)
        for (int b = 0; b < ProgramImage::InputBandCount; ++b)
            m_device->program.setInputBand(0, b, m_device->program.inputBand(1, b));
    connectDevice();
    clickPicture(m_window, cell);
    const int input = cell == In1Peq ? 0 : 1;
    const ProgramImage before = m_image;
    // Marks where the frames of the connection end; mid(written) below is then the import's
    // traffic alone.
    const qsizetype written = m_link->writes().size();

    answerPreview();
    m_prompts->openPath = filterFile(TwoFilters);
    m_window->graphMenu().importEqualiser();

    // Every band, the imported ones and those left None, in band order;
    // then "PEQ ON", which the preview offers checked for an input whose
    // equaliser is off.
    QList<QByteArray> expected;
    // Built from the image after the import, which proves that the frames carry what was stored.
    // That alone would not catch a wrong value stored and sent alike, so literal prefixes and
    // types are checked as well.
    for (int b = 0; b < ProgramImage::InputBandCount; ++b)
        expected << "(01" + CommandBody::inputBand(digit, b, m_image.inputBand(input, b));
    QCOMPARE(m_link->writes().mid(written), expected + QList<QByteArray>{"(01" + CommandBody::inputPeqOn(digit, true)});
    // After the address digit come two digits for the band index and three for the type: band 1
    // with type 5 reads 00 005, and band 3, which is None, reads 02 000.
    QVERIFY(expected[0].startsWith(QByteArray("(01$021") + digit + "00005"));
    QVERIFY(expected[2].startsWith(QByteArray("(01$021") + digit + "02000"));

    QCOMPARE(m_image.inputBand(input, 0).type, quint8(5));
    QCOMPARE(m_image.inputBand(input, 1).type, quint8(3));
    for (int b = 2; b < ProgramImage::InputBandCount; ++b)
        QCOMPARE(m_image.inputBand(input, b).type, quint8(0));
    // The other input mirrors the import while linked. Unlinked it keeps its bands, and its
    // switches are on exactly where its type is not None; IN-1, for instance, has indexes 0 and 6
    // off.
    for (int b = 0; b < ProgramImage::InputBandCount; ++b) {
        QCOMPARE(m_image.inputBand(1 - input, b),
                 linked ? m_image.inputBand(input, b) : before.inputBand(1 - input, b));
        QCOMPARE(m_window->bandFlags().input[size_t(1 - input)][size_t(b)],
                 linked ? (b < 2 ? 1 : 0) : (before.inputBand(1 - input, b).type != 0 ? 1 : 0));
    }
    QCOMPARE(m_window->commandStatusText(), QStringLiteral("Responsion..................[ Ok ]"));
    QVERIFY(m_window->session().linkIdle);
    QCOMPARE(m_prompts->messages.size(), 1);
    // The preview's box starts checked for an input whose equaliser is off, so the comparison
    // import has to ask for PEQ ON too, or the images would differ in that switch.
    EqImportOptions options;
    options.peqOn = true;
    const EqImportResult result = EqImport::apply(before, EqChannel::input(input),
                                                  EqFilterText::parse(QString::fromLatin1(TwoFilters)), options);
    QCOMPARE(m_image, result.image);
    // Plain information is kept for an import without any deviation; every other outcome calls for
    // a warning.
    QCOMPARE(m_prompts->messages[0].icon,
             result.outcome == EqImportResult::Outcome::Exact ? Icon::Information : Icon::Warning);
    QVERIFY(m_prompts->messages[0].text.contains(QLatin1String("\nSent to the device: bands 1 to 11 and PEQ ON.\n")));
    if (linked)
        QVERIFY(m_prompts->messages[0].text.contains(QLatin1String("IN-1 and IN-2 are linked")));
}

// Outputs in a link group are edited through their lead. Clicking output C therefore selects
// output B (index 1), and the import for C lands in B's bands.
void TestGraphMenu::importIntoLinkedOutputEditsTheLead()
{
    fillBands(m_device->program);
    for (int k : {1, 2})
        m_device->program.setLinkMask(k, 0x18); // B and C: B leads
    connectDevice();
    clickPicture(m_window, OutCPeq);
    QCOMPARE(m_window->selection().selectedOutput, 1);
    const ProgramImage before = m_image;
    const qsizetype written = m_link->writes().size();

    answerPreview();
    m_prompts->openPath = filterFile(TwoFilters);
    m_window->graphMenu().importEqualiser();

    // Still asks for output index 2, the clicked one. The library finds the lead by itself, so the
    // test shows that both ways agree on where the bands go.
    const EqImportResult expected = EqImport::importText(before, EqChannel::output(2), QString::fromLatin1(TwoFilters));
    QCOMPARE(m_image, expected.image);
    QVERIFY(m_image.outputBand(1, 0) != before.outputBand(1, 0));
    // The follower's own stored bands stay as they were, and none of the three frames below
    // addresses it.
    for (int b = 0; b < ProgramImage::OutputBandCount; ++b)
        QCOMPARE(m_image.outputBand(2, b), before.outputBand(2, b));
    QCOMPARE(m_link->writes().mid(written),
             (QList<QByteArray>{"(01" + CommandBody::outputBand(1, 0, m_image.outputBand(1, 0)),
                                "(01" + CommandBody::outputBand(1, 1, m_image.outputBand(1, 1)),
                                "(01" + CommandBody::outputBand(1, 2, m_image.outputBand(1, 2))}));
    // Two filters leave the third band None: index 02 followed by type 000.
    QVERIFY(m_link->writes().constLast().startsWith("(01$045102000"));
    QCOMPARE(m_window->bandFlags().output[1], (std::array<int, 3>{1, 1, 0}));

    // The output page shows the lead's new bands.
    auto *panel = qobject_cast<OutputPeqPanel *>(m_window->panel(Kind::OutputPeq));
    QVERIFY(panel->isVisible());
    QVERIFY(!panel->editor().onSwitch(1)->isHidden());
    QVERIFY(panel->editor().onSwitch(2)->isHidden());
    QVERIFY(m_prompts->messages[0].text.contains(QLatin1String("its lead output B holds the group's bands")));
}

// A silent device must not hold up the window for all bands: once a command has used up its tries,
// the rest is dropped and the report says what is missing.
void TestGraphMenu::deviceThatStopsAnsweringEndsTheSending()
{
    connectDevice();
    clickPicture(m_window, In1Peq);
    // Set after connecting, since the connection itself needs answers.
    m_device->silent = true;
    const qsizetype written = m_link->writes().size();

    answerPreview();
    m_prompts->openPath = filterFile(TwoFilters);
    m_window->graphMenu().importEqualiser();

    // Band 1 tried 17 times, nothing after it.
    const QByteArray band1 = "(01" + CommandBody::inputBand('1', 0, m_image.inputBand(0, 0));
    // The count shows that band 1 was tried 17 times, and the loop that no other frame went out in
    // between or afterwards, PEQ ON included.
    QCOMPARE(m_link->writes().mid(written).count(band1), 17);
    for (const QByteArray &w : m_link->writes().mid(written))
        QCOMPARE(w, band1);
    QCOMPARE(m_image.inputBand(0, 0).type, quint8(5)); // the program holds the import
    const RecordingPrompts::Message &m = m_prompts->messages.constLast();
    QCOMPARE(m.icon, Icon::Warning);
    QVERIFY2(m.text.contains(QLatin1String("The device did not take band 1: bands 1 to 11 were not sent. PEQ ON "
                                           "was not sent either.")),
             qPrintable(m.text));
}

void TestGraphMenu::previewShowsTheFitAndOnlyApplyStores_data()
{
    QTest::addColumn<bool>("apply");
    QTest::newRow("Cancel") << false;
    QTest::newRow("Apply") << true;
}

// Both rows see the same preview and differ in the button pressed. Cancel must leave image,
// switches and line as they were and give no message; Apply must store exactly the image that was
// previewed.
void TestGraphMenu::previewShowsTheFitAndOnlyApplyStores()
{
    QFETCH(bool, apply);
    fillBands(m_device->program);
    connectDevice();
    clickPicture(m_window, OutCPeq);
    const ProgramImage before = m_image;
    const BandActiveFlags flags = m_window->bandFlags();
    const qsizetype written = m_link->writes().size();
    const EqChannel channel = EqChannel::output(2);
    // Six filters for the three bands of an output cannot be copied one to one, so the library
    // fits bands to their joint response. The check after it makes sure the test really covers
    // that path.
    const EqImportResult expected = EqImport::importText(before, channel, QString::fromLatin1(SixFilters));
    QVERIFY(expected.fitted);

    // What the operator sees before answering; nothing has moved yet.
    bool shown = false;
    answerPreview(
        [&](EqImportPreview &preview) {
            // Proves that the handler ran. Without it, a preview that never opened would skip the
            // checks below unnoticed.
            shown = true;
            QCOMPARE(m_image, before);
            QCOMPARE(m_link->writes().size(), written);
            QCOMPARE(preview.importResult().image, expected.image);
            QCOMPARE(preview.summary()->text(), QStringLiteral("6 filters fitted into bands 1 to 3 of Output-C."));
            QCOMPARE(preview.quality()->text(), expected.qualityLine());
            QVERIFY(preview.quality()->text().startsWith(QLatin1String("fit: RMS ")));
            for (const EqMessage &m : expected.messages)
                QVERIFY2(preview.report()->toPlainText().contains(m.lineText()), qPrintable(m.lineText()));
            QVERIFY(preview.report()->isReadOnly());
            // The box starts at the full number of bands the channel has, 3 for an output, and
            // that is also its upper limit.
            QCOMPARE(preview.bandsBox()->value(), 3);
            QCOMPARE(preview.bandsBox()->maximum(), 3);
            QVERIFY(preview.peqOnBox()->isHidden()); // an output has no PEQ ON
            QCOMPARE(preview.applyButton()->text(), QStringLiteral("Apply"));
            checkPreviewCurves(preview, channel, SixFilters);
            // Three bands only approximate six filters, so the two curves may not coincide.
            QVERIFY(preview.graph()->fileCurve() != preview.graph()->deviceCurve());
        },
        apply);
    m_prompts->openPath = filterFile(SixFilters);
    m_window->graphMenu().importEqualiser();
    QVERIFY(shown);
    QCOMPARE(m_prompts->dialogTitles.constLast(), QStringLiteral("Import equaliser into Output-C from filters.txt"));

    if (!apply) {
        QCOMPARE(m_image, before);
        QVERIFY(m_window->bandFlags().output == flags.output);
        QCOMPARE(m_link->writes().size(), written);
        QVERIFY(m_prompts->messages.isEmpty());
        return;
    }
    QCOMPARE(m_image, expected.image);
    // Output C is not linked here, so the frames address C itself, one for each of its three
    // bands.
    QCOMPARE(m_link->writes().mid(written),
             (QList<QByteArray>{"(01" + CommandBody::outputBand(2, 0, m_image.outputBand(2, 0)),
                                "(01" + CommandBody::outputBand(2, 1, m_image.outputBand(2, 1)),
                                "(01" + CommandBody::outputBand(2, 2, m_image.outputBand(2, 2))}));
    QCOMPARE(m_prompts->messages.size(), 1);
    const QString text = m_prompts->messages[0].text;
    // Fixes the order of the report: the summary, the quality of the fit, what became of gain and
    // delay, then what was sent.
    QVERIFY2(text.startsWith(QLatin1String("filters.txt: 6 filters fitted into bands 1 to 3 of Output-C.\n")
                             + expected.qualityLine() + QLatin1String(".\nGain unchanged, delay unchanged.\n")
                             + QLatin1String("Sent to the device: bands 1 to 3.\n")),
             qPrintable(text));
}

void TestGraphMenu::bandsToUseLimitTheImport_data()
{
    QTest::addColumn<int>("bands");
    QTest::addColumn<bool>("fitted");
    // The text has six filters. Fewer bands than that need a fit; from six bands on every filter
    // gets a band of its own.
    QTest::newRow("1 band") << 1 << true;
    QTest::newRow("4 bands") << 4 << true;
    QTest::newRow("6 bands, exactly the filters") << 6 << false;
    QTest::newRow("10 bands") << 10 << false;
    QTest::newRow("all 11") << 11 << false;
}

// The operator can give the import the first K bands only. The rest keep their values and
// switches, and no frame is sent for them.
void TestGraphMenu::bandsToUseLimitTheImport()
{
    QFETCH(int, bands);
    QFETCH(bool, fitted);
    fillBands(m_device->program);
    // With PEQ on already, the page shows its band switches for the click below, the report says
    // so, and no PEQ ON frame is due after the bands.
    m_device->program.setPeqOn(0, 1);
    connectDevice();
    clickPicture(m_window, In1Peq);
    // Index 10 holds type 4 after fillBands(), so the band is in use and its switch is there to be
    // clicked. A band that has a type but is switched off shows whether an import leaves the
    // switches outside its range alone.
    QTest::mouseClick(qobject_cast<InputPeqPanel *>(m_window->panel(Kind::InputPeq))->editor().onSwitch(10),
                      Qt::LeftButton); // band 11 switched off by the operator
    // The starting state and the write count are taken after that click, so its effects are not
    // put down to the import.
    const ProgramImage before = m_image;
    const BandActiveFlags flags = m_window->bandFlags();
    const qsizetype written = m_link->writes().size();
    const EqChannel channel = EqChannel::input(0);
    EqImportOptions options;
    options.bands = bands;
    const EqImportResult expected
        = EqImport::apply(before, channel, EqFilterText::parse(QString::fromLatin1(SixFilters)), options);
    QCOMPARE(expected.fitted, fitted);

    QList<double> curvesAtAll;
    answerPreview([&](EqImportPreview &preview) {
        // Copied into a list of its own before the box is changed, because the preview recomputes
        // its graph for the new number of bands.
        curvesAtAll = QList<double>(preview.graph()->deviceCurve().begin(), preview.graph()->deviceCurve().end());
        preview.bandsBox()->setValue(bands);
        // The full count of 11 is passed on as 0, which means all bands. The expected result was
        // made with 11 and must still be the same image.
        QCOMPARE(preview.options().bands, bands == 11 ? 0 : bands);
        QCOMPARE(preview.importResult().image, expected.image);
        QCOMPARE(preview.importResult().bandsChanged, bands);
        QCOMPARE(preview.quality()->text(), expected.qualityLine());
        checkPreviewCurves(preview, channel, SixFilters);
        if (bands < 6) // fewer bands than filters: the device's response differs from the one with all bands
            QVERIFY(QList<double>(preview.graph()->deviceCurve().begin(), preview.graph()->deviceCurve().end())
                    != curvesAtAll);
        // Checks the singular and plural wording: 10 bands give "band 11 kept as it is.", 4 bands
        // give "bands 5 to 11 kept as they are.". With all 11 nothing is kept, so there is no such
        // ending.
        if (bands < 11)
            QVERIFY2(
                preview.summary()->text().endsWith(
                    QStringLiteral("%1 kept as %2.")
                        .arg(bands == 10 ? QStringLiteral("band 11") : QStringLiteral("bands %1 to 11").arg(bands + 1),
                             bands == 10 ? QStringLiteral("it is") : QStringLiteral("they are"))),
                qPrintable(preview.summary()->text()));
    });
    m_prompts->openPath = filterFile(SixFilters);
    m_window->graphMenu().importEqualiser();

    // Bands 1 .. K as the preview showed them, switched on where they are
    // not None; the others, their switches and IN-2 as they were.
    for (int b = 0; b < ProgramImage::InputBandCount; ++b) {
        const size_t i = size_t(b);
        QCOMPARE(m_image.inputBand(0, b), b < bands ? expected.image.inputBand(0, b) : before.inputBand(0, b));
        QCOMPARE(m_window->bandFlags().input[0][i],
                 b < bands ? (m_image.inputBand(0, b).type != 0 ? 1 : 0) : flags.input[0][i]);
        QCOMPARE(m_image.inputBand(1, b), before.inputBand(1, b));
    }
    QCOMPARE(m_window->bandFlags().input[0][10], bands == 11 ? (m_image.inputBand(0, 10).type != 0 ? 1 : 0) : 0);
    QList<QByteArray> frames;
    // Frames for the first K bands and nothing more: 4 bands give 4 frames.
    for (int b = 0; b < bands; ++b)
        frames << "(01" + CommandBody::inputBand('1', b, m_image.inputBand(0, b));
    QCOMPARE(m_link->writes().mid(written), frames);
    const QString text = m_prompts->messages.constLast().text;
    QVERIFY2(text.contains(QLatin1String("PEQ already on")), qPrintable(text));
    QVERIFY2(
        text.contains(QStringLiteral("\nSent to the device: %1.\n")
                          .arg(bands == 1 ? QStringLiteral("band 1") : QStringLiteral("bands 1 to %1").arg(bands))),
        qPrintable(text));
}

void TestGraphMenu::peqBoxSwitchesTheInputOn_data()
{
    QTest::addColumn<bool>("checked");
    QTest::addColumn<bool>("linked");
    QTest::newRow("switched on") << true << false;
    QTest::newRow("left off") << false << false;
    QTest::newRow("linked, switched on") << true << true;
}

// The check box decides whether an import switches the equaliser on. The bands are stored and sent
// in either case.
void TestGraphMenu::peqBoxSwitchesTheInputOn()
{
    QFETCH(bool, checked);
    QFETCH(bool, linked);
    fillBands(m_device->program);
    m_device->program.setInputLink(linked);
    connectDevice();
    clickPicture(m_window, In2Peq);
    // The starting point of all rows: fillBands() leaves PEQ alone, so it is off, and the preview
    // offers to switch it on.
    QCOMPARE(m_image.peqOn(1), 0);
    const BandActiveFlags flags = m_window->bandFlags();
    const qsizetype written = m_link->writes().size();

    answerPreview([&](EqImportPreview &preview) {
        QVERIFY(!preview.peqOnBox()->isHidden());
        QVERIFY(preview.peqOnBox()->isChecked());
        QVERIFY(preview.importResult().peqSwitchedOn);
        // The box starts checked, so one click clears it. The options and the previewed result
        // must follow at once, before Apply.
        if (!checked)
            QTest::mouseClick(preview.peqOnBox(), Qt::LeftButton);
        QCOMPARE(preview.options().peqOn, checked);
        QCOMPARE(preview.importResult().peqSwitchedOn, checked);
        QCOMPARE(preview.importResult().image.peqOn(1), checked ? 1 : 0);
    });
    m_prompts->openPath = filterFile(TwoFilters);
    m_window->graphMenu().importEqualiser();

    const char digit = linked ? '0' : '2';
    // The condition covers the whole expression before the question mark: nothing is on when the
    // box was cleared, IN-2 alone when it was left checked, and both inputs when they are linked
    // as well.
    for (int i = 0; i < ProgramImage::InputCount; ++i)
        QCOMPARE(m_image.peqOn(i), checked && (linked || i == 1) ? 1 : 0);
    QList<QByteArray> frames;
    for (int b = 0; b < ProgramImage::InputBandCount; ++b)
        frames << "(01" + CommandBody::inputBand(digit, b, m_image.inputBand(1, b));
    if (checked)
        frames << "(01" + CommandBody::inputPeqOn(digit, true);
    QCOMPARE(m_link->writes().mid(written), frames);
    // The imported bands count once PEQ is on; the live switches follow it.
    const auto &live = m_window->bandFlags().input[1];
    const auto &saved = m_window->bandFlags().savedInput[1];
    // The saved switches record the two imported filters even with PEQ left off, so they are there
    // when it is switched on later. The live ones are compared with them only where the import
    // switched PEQ on.
    QCOMPARE(saved, (std::array<int, 11>{1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    if (checked)
        QCOMPARE(live, saved);
    if (!linked)
        QVERIFY(m_window->bandFlags().input[0] == flags.input[0]);
    const QString text = m_prompts->messages.constLast().text;
    QVERIFY2(text.contains(checked ? QLatin1String("PEQ switched on") : QLatin1String("PEQ left off")),
             qPrintable(text));
    QVERIFY2(text.contains(checked ? QLatin1String("\nSent to the device: bands 1 to 11 and PEQ ON.\n")
                                   : QLatin1String("\nSent to the device: bands 1 to 11.\n")),
             qPrintable(text));
}

void TestGraphMenu::applySendsGainPeqAndDelayAfterTheBands_data()
{
    QTest::addColumn<bool>("output");
    QTest::addColumn<bool>("refuseGain");
    QTest::addColumn<QString>("report");
    QTest::newRow("IN-1 with its equaliser off")
        << false << false
        << "\nGain changed, PEQ switched on, master delay changed.\n"
           "Sent to the device: bands 1 to 11, the gain, PEQ ON and the master delay.\n";
    QTest::newRow("Output-D") << true << false
                              << "\nGain changed, delay changed.\n"
                                 "Sent to the device: bands 1 to 3, the gain and the delay.\n";
    QTest::newRow("IN-1, the device does not take the gain")
        << false << true
        << "\nThe device did not take the gain: the gain, PEQ ON and the master delay were not sent. The program "
           "holds the imported bands; import again once the device answers.\n";
}

// Works on the exchange actions directly, without file and preview, to check the order of sending:
// bands first, then the gain, PEQ ON for an input, and the delay last.
void TestGraphMenu::applySendsGainPeqAndDelayAfterTheBands()
{
    // A text whose preamp and delay the channel takes.
    QFETCH(bool, output);
    QFETCH(bool, refuseGain);
    QFETCH(QString, report);
    connectDevice();
    if (refuseGain)
        m_link->addRule("(01$025", "(01$999"); // an answer that is not the echo
    const EqChannel channel = output ? EqChannel::output(3) : EqChannel::input(0);
    EqFilterList filters = EqFilterText::parse(QString::fromLatin1(TwoFilters));
    // Added to the parsed list by hand, as TwoFilters has neither. The line numbers continue after
    // its two filter lines.
    filters.preampDb = -3.5;
    filters.preampLine = 3;
    filters.delayMs = 2.5;
    filters.delayLine = 4;
    EqImportOptions options;
    options.peqOn = true;
    const ProgramImage before = m_image;
    const EqImportResult r = EqImport::apply(before, channel, filters, options);
    QVERIFY(r.gainChanged);
    QVERIFY(r.delayChanged);
    // PEQ ON exists for inputs only, so the same option has no effect on an output.
    QCOMPARE(r.peqSwitchedOn, !output);
    const qsizetype written = m_link->writes().size();

    bool changed = false;
    EqualiserExchangeActions actions(m_window, *m_window, *m_prompts, *m_window, [&] { changed = true; });
    actions.applyImport(channel, r, QStringLiteral("room.txt"));

    // Stored whatever the device does; sent in order, up to what it did
    // not take.
    QCOMPARE(m_image, r.image);
    QVERIFY(changed);
    QList<QByteArray> frames;
    // 11 frames for the input and 3 for the output, all answered, since the refusing rule matches
    // the gain command alone.
    for (int b = 0; b < channel.bandCount(); ++b)
        frames << "(01" + ChannelBandSwitches::bandCommand(m_image, channel, b);
    if (output) {
        frames << "(01" + CommandBody::outputGain(3, m_image.outGain(3));
        frames << "(01" + CommandBody::outputDelay(3, m_image.delaySteps(3));
    } else if (refuseGain) {
        // A wrong answer is retried like a missing one, 17 tries in all. PEQ ON and the master
        // delay would follow the gain, so neither may appear.
        for (int attempt = 0; attempt < 17; ++attempt)
            frames << "(01" + CommandBody::inputGain('1', m_image.inGain(0));
    } else {
        frames << "(01" + CommandBody::inputGain('1', m_image.inGain(0));
        frames << "(01" + CommandBody::inputPeqOn('1', true);
        frames << "(01" + CommandBody::masterDelay(0, m_image.masterDelay(0));
    }
    QCOMPARE(m_link->writes().mid(written), frames);
    // Only the channel under test has to have moved; the condition is waived for the input in the
    // output row, and the next one the other way round.
    QVERIFY(m_image.inGain(0) != before.inGain(0) || output);
    QVERIFY(m_image.outGain(3) != before.outGain(3) || !output);
    const RecordingPrompts::Message &m = m_prompts->messages.constLast();
    QVERIFY2(m.text.startsWith(QLatin1String("room.txt: 2 filters into bands 1 to 2 of ")), qPrintable(m.text));
    QVERIFY2(m.text.contains(report), qPrintable(m.text));
    if (refuseGain)
        QCOMPARE(m.icon, Icon::Warning);
}

void TestGraphMenu::exportWritesTheLibraryText_data()
{
    QTest::addColumn<int>("cell");
    QTest::addColumn<int>("filter");
    QTest::addColumn<bool>("linkOutputs");
    // The filter column is the position chosen in the save dialog's list of formats: 0 writes REW
    // text, 1 writes APO text.
    QTest::newRow("IN-1, REW") << In1Peq << 0 << false;
    QTest::newRow("IN-1 gain page, APO") << In1Gain << 1 << false;
    QTest::newRow("Output-C, APO") << OutCPeq << 1 << false;
    QTest::newRow("Output-C linked to B, REW") << OutCPeq << 0 << true;
    QTest::newRow("Output-B crossover page, REW") << OutBCrossover << 0 << false;
}

// The file must hold byte for byte what the export library makes of the shown channel, from the
// PEQ page as well as from a gain or crossover page.
void TestGraphMenu::exportWritesTheLibraryText()
{
    QFETCH(int, cell);
    QFETCH(int, filter);
    QFETCH(bool, linkOutputs);
    fillBands(m_image);
    if (linkOutputs)
        for (int k : {1, 2})
            m_image.setLinkMask(k, 0x18);
    m_window->bandFlags().setFromImage(m_image); // as a file open sets them
    clickPicture(m_window, cell);
    const EqChannel channel = m_window->graphMenu().shownChannel();

    // The row's name is part of the file name, so a row cannot pass on a file left behind by
    // another one.
    const QString path = m_files.filePath(QStringLiteral("export-%1.txt").arg(QTest::currentDataTag()));
    m_prompts->savePath = path;
    m_prompts->chosenFilter = filter;
    m_window->graphMenu().exportEqualiser();

    QCOMPARE(m_prompts->fileRequests.size(), 1);
    QVERIFY(m_prompts->fileRequests[0].save);
    QCOMPARE(m_prompts->fileRequests[0].defaultSuffix, QStringLiteral("txt"));
    const EqFormat format = filter == 1 ? EqFormat::Apo : EqFormat::Rew;
    // Compared as UTF-8 bytes, which covers the encoding and the line ends too.
    QCOMPARE(readFile(path), EqExport::text(m_image, channel, format).toUtf8());
    QVERIFY(m_prompts->messages.isEmpty());
    QCOMPARE(m_window->commandStatusText(),
             QStringLiteral("Equaliser of %1 exported to %2").arg(channel.name(), QFileInfo(path).fileName()));
}

// An export describes what is heard. Switching a band off clears its switch while the image keeps
// its type, so the export has to consult the switches as well as the image.
void TestGraphMenu::exportLeavesOutBandsSwitchedOff()
{
    fillBands(m_image);
    // The page offers the band switches while PEQ is on, and the click below needs one.
    m_image.setPeqOn(0, 1);
    m_window->bandFlags().setFromImage(m_image);
    clickPicture(m_window, In1Peq);
    auto *panel = qobject_cast<InputPeqPanel *>(m_window->panel(Kind::InputPeq));
    QTest::mouseClick(panel->editor().onSwitch(2), Qt::LeftButton); // band 3 switched off by the operator
    QCOMPARE(m_window->bandFlags().input[0][2], 0);

    // A copy of the image in which band 3 is None stands for what sounds. Only its type is
    // changed, and m_image itself keeps the band.
    ProgramImage sounding = m_image;
    PeqBand off = sounding.inputBand(0, 2);
    off.type = 0;
    sounding.setInputBand(0, 2, off);
    const QString path = m_files.filePath(QStringLiteral("sounding.txt"));
    m_prompts->savePath = path;
    m_window->graphMenu().exportEqualiser();
    QCOMPARE(readFile(path), EqExport::text(sounding, EqChannel::input(0), EqFormat::Rew).toUtf8());
}

// An export that fails must leave the old file whole and put nothing beside it. The folder is one
// of its own, so that its listing shows this export's traces alone.
void TestGraphMenu::failedExportKeepsTheFile()
{
    fillBands(m_image);
    m_window->bandFlags().setFromImage(m_image);
    clickPicture(m_window, In1Peq);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("kept.txt"));
    writeFile(path, "the file that was there");
    m_prompts->savePath = path;
    {
        // In force until the end of this block; the checks after it read and list files without
        // the limit.
        SizeLimit limit(40);
        QVERIFY(limit.isSet());
        m_window->graphMenu().exportEqualiser();
    }
    QCOMPARE(readFile(path), QByteArray("the file that was there"));
    // Hidden entries are listed too, so a half-written temporary file would be found.
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("kept.txt")});
    QCOMPARE(m_prompts->messages.size(), 1);
    QCOMPARE(m_prompts->messages[0].icon, Icon::Error);
    QCOMPARE(m_prompts->messages[0].title, QStringLiteral("Export equaliser"));
    QVERIFY2(m_prompts->messages[0].text.startsWith(path + QLatin1String(" could not be written: ")),
             qPrintable(m_prompts->messages[0].text));

    // Into a folder that does not exist.
    m_prompts->savePath = folder.filePath(QStringLiteral("no/such/out.txt"));
    m_window->graphMenu().exportEqualiser();
    QCOMPARE(m_prompts->messages.size(), 2);
    QCOMPARE(m_prompts->messages[1].icon, Icon::Error);
}

void TestGraphMenu::compareListsTheFieldsThatDiffer_data()
{
    QTest::addColumn<bool>("change");
    QTest::newRow("five fields differ") << true;
    QTest::newRow("equal") << false;
}

// Compares the program with a file saved from it moments before, so the differences are exactly
// the changes made in between.
void TestGraphMenu::compareListsTheFieldsThatDiffer()
{
    QFETCH(bool, change);
    fillBands(m_image);
    const QString path = m_files.filePath(QStringLiteral("hall.kvr"));
    QVERIFY(ConfigFile::save(path, m_image).ok());
    // Copied before the changes and equal to what was saved, so the expected list does not depend
    // on reading the file.
    const ProgramImage file = m_image;
    if (change) {
        m_image.setOutGain(2, 190);
        // Band 5 of IN-1 held 4, 46, 16, 20 from fillBands(). All four values change, which makes
        // four fields, and the output gain is the fifth.
        m_image.setInputBand(1, 4, PeqBand{1, 69, 30, 46});
    }
    const QList<FieldDifference> expected = ProgramComparison::compare(m_image, file);
    QCOMPARE(expected.size(), change ? 5 : 0); // the gain, and the band's four bytes

    QStringList rows;
    QString summary;
    QStringList headers;
    // The texts are copied out while the dialog is open, and the checks run after the command has
    // returned. A check in here would end the handler early without a result.
    m_prompts->onDialog = [&](QDialog &dialog) {
        auto *compare = qobject_cast<ComparisonDialog *>(&dialog);
        if (!compare)
            return int(QDialog::Rejected);
        summary = compare->summary()->text();
        QTreeWidgetItem *header = compare->list()->headerItem();
        for (int c = 0; c < header->columnCount(); ++c)
            headers << header->text(c);
        for (int r = 0; r < compare->list()->topLevelItemCount(); ++r) {
            const QTreeWidgetItem *item = compare->list()->topLevelItem(r);
            rows << item->text(0) + QLatin1Char('|') + item->text(1) + QLatin1Char('|') + item->text(2);
        }
        return int(QDialog::Accepted);
    };
    m_prompts->openPath = path;
    const ProgramImage before = m_image;
    m_window->graphMenu().compareWithFile();

    QCOMPARE(m_prompts->dialogTitles, QStringList{QStringLiteral("Compare with file")});
    QStringList wanted;
    for (const FieldDifference &d : expected)
        wanted << d.name + QLatin1Char('|') + d.first + QLatin1Char('|') + d.second;
    QCOMPARE(rows, wanted);
    // The last column is headed with the file's name, so the operator sees which side is which.
    QCOMPARE(headers, (QStringList{QStringLiteral("Field"), QStringLiteral("Program"), QStringLiteral("hall.kvr")}));
    QCOMPARE(summary, change ? QStringLiteral("5 fields differ") : QStringLiteral("No differences"));
    if (change)
        QVERIFY2(rows.join(QLatin1Char('\n')).contains(QLatin1String("Output-C/outGain|190 (")),
                 qPrintable(rows.join(QLatin1Char('\n'))));
    QCOMPARE(m_image, before);
    QVERIFY(m_prompts->messages.isEmpty());
}

// A file of 600 bytes is not a usable configuration. It has to be refused before the comparison
// dialog opens, with its size in the message.
void TestGraphMenu::compareRefusesAnUnusableFile()
{
    const QString path = m_files.filePath(QStringLiteral("short.kvr"));
    writeFile(path, QByteArray(600, '\0'));
    m_prompts->openPath = path;
    m_window->graphMenu().compareWithFile();
    QVERIFY(m_prompts->dialogTitles.isEmpty());
    QCOMPARE(m_prompts->messages.size(), 1);
    QCOMPARE(m_prompts->messages[0].icon, Icon::Error);
    QCOMPARE(m_prompts->messages[0].title, QStringLiteral("Compare with file"));
    QVERIFY(m_prompts->messages[0].text.contains(QLatin1String("600 bytes")));
}

// The overlays have to be pure additions to the drawing: each is switched on and off again,
// innermost first, and the image must return to the exact state before it.
void TestGraphMenu::overlayDrawsAndTogglingOffRestoresTheGraph()
{
    // Output B with a high-pass of its own, so its curve differs from A's.
    m_image.setLinkMask(0, ownLinkBit(0));
    m_image.setLinkMask(1, ownLinkBit(1));
    m_image.setHpFreqIndex(1, 60);
    m_image.setLpFreqIndex(0, 40);
    clickPicture(m_window, OutCPeq);
    clickPicture(m_window, OutBCrossover);
    m_window->deferredRefresh(); // the page's view, as every edit redraws it
    // A deep copy, so that later drawing into the window's graph cannot alter the image kept for
    // comparison.
    const QImage before = m_window->graphImage().copy();
    GraphMenu &menu = m_window->graphMenu();
    const QRgb yellow = graphPenColour(outputPen(0)).rgb();

    menu.showOutputsAction()->trigger();
    const QImage overlaid = m_window->graphImage().copy();
    QVERIFY(overlaid != before);
    int yellowPixels = 0;
    // The top byte is set so that the colour alone decides the match. Counting exact matches finds
    // the line's solid pixels and leaves out blended ones, and more than 50 of them mean a drawn
    // curve rather than a few chance hits.
    for (int y = 0; y < overlaid.height(); ++y)
        for (int x = 0; x < overlaid.width(); ++x)
            yellowPixels += (overlaid.pixel(x, y) | 0xff000000) == yellow ? 1 : 0;
    QVERIFY(yellowPixels > 50); // A's low-pass, apart from B's curve

    menu.showSumAction()->trigger();
    QVERIFY(m_window->graphImage() != overlaid);
    menu.showSumAction()->trigger();
    QCOMPARE(m_window->graphImage(), overlaid);
    menu.showOutputsAction()->trigger();
    QCOMPARE(m_window->graphImage(), before);
}

// Until a letter is ticked, the sum covers the outputs fed by the same source as the shown one.
// Output C has source 2, as does index 5, giving {2, 5}; output D has source 0, as does index 0,
// giving {0, 3}.
void TestGraphMenu::sumOfStartsWithTheSourcesOutputs()
{
    for (int k = 0; k < ProgramImage::OutputCount; ++k)
        m_image.setSource(k, k % 3); // MIX, IN-1, IN-2, MIX, IN-1, IN-2
    clickPicture(m_window, OutCPeq);
    GraphMenu &menu = m_window->graphMenu();
    QCOMPARE(menu.sumOutputs(), (QList<int>{2, 5}));
    clickPicture(m_window, OutDGain);
    QCOMPARE(menu.sumOutputs(), (QList<int>{0, 3}));

    // Ticking a letter makes the letters the set, and shows the sum.
    rightClickGraph();
    // The letters' ticks are read once the menu is open. They show the set for output D: index 0
    // is in it, index 1 is not.
    QTRY_VERIFY(menu.menu()->isVisible());
    QVERIFY(menu.sumLetterAction(0)->isChecked());
    QVERIFY(!menu.sumLetterAction(1)->isChecked());
    menu.menu()->hide();
    QVERIFY(!menu.showSumAction()->isChecked());
    // Adds index 1 to {0, 3}. From here on the set is the operator's own, so going back to output
    // C no longer changes it to {2, 5}.
    menu.sumLetterAction(1)->trigger();
    QVERIFY(menu.showSumAction()->isChecked());
    QCOMPARE(menu.sumOutputs(), (QList<int>{0, 1, 3}));
    clickPicture(m_window, OutCPeq);
    QCOMPARE(menu.sumOutputs(), (QList<int>{0, 1, 3}));
}

// The picture saved is the graph with its overlay, not the bare page.
void TestGraphMenu::saveWritesTheGraphAsShown()
{
    fillBands(m_image);
    m_window->bandFlags().setFromImage(m_image);
    clickPicture(m_window, OutCPeq);
    GraphMenu &menu = m_window->graphMenu();
    menu.showOutputsAction()->trigger();
    const QString path = m_files.filePath(QStringLiteral("shown.png"));
    m_prompts->savePath = path;
    menu.saveAction()->trigger();
    QVERIFY(m_prompts->messages.isEmpty());
    // PNG loses nothing, so the images can be compared pixel by pixel. The conversion is needed
    // because two images of different formats never compare equal, and a reader may choose another
    // format than the window uses.
    QCOMPARE(QImage::fromData(readFile(path), "PNG").convertToFormat(QImage::Format_RGB32), m_window->graphImage());
}

// Supplies main() with the QApplication the widgets need and runs the slots. The include after it
// brings in the meta-object code, which is required because the Q_OBJECT class is defined in this
// source file and not in a header.
QTEST_MAIN(TestGraphMenu)
#include "tst_graphmenu.moc"
