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
#include "files/EqImport.h"
#include "link/CommandBodies.h"
#include "model/ProgramComparison.h"
#include "model/ProgramImage.h"
#include "ui/controls/HandCursorPicture.h"
#include "ui/dialogs/ComparisonDialog.h"
#include "ui/main/EditCommands.h"
#include "ui/main/GraphMenu.h"
#include "ui/main/MainWindow.h"
#include "ui/panels/BandEditor.h"
#include "ui/panels/InputPeqPanel.h"
#include "ui/panels/OutputPeqPanel.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QLabel>
#include <QMenu>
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
const char *const TwoFilters = "Filter 1: ON NO Fc 3000 Hz Q 10.0\n"
                               "Filter 2: ON HSC Fc 8000 Hz Gain -2.0 dB\n";

void clickPicture(QWidget *window, int id)
{
    QWidget *w = window->findChild<QWidget *>(QStringLiteral("cell%1").arg(id));
    QVERIFY2(w, qPrintable(QStringLiteral("no cell %1").arg(id)));
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// Bands of every kind on IN-1, IN-2 and outputs A .. C.
void fillBands(ProgramImage &image)
{
    for (int b = 0; b < ProgramImage::InputBandCount; ++b) {
        image.setInputBand(0, b, PeqBand{quint8(b % 6), quint8(10 + 9 * b), quint8(4 * b), quint8(5 * b)});
        image.setInputBand(1, b, PeqBand{quint8((b + 2) % 6), quint8(100 - 7 * b), quint8(40 - 3 * b), quint8(6 * b)});
    }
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
    void initTestCase();
    void init();
    void cleanup();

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
    void exportWritesTheLibraryText_data();
    void exportWritesTheLibraryText();
    void exportLeavesOutBandsSwitchedOff();
    void failedExportKeepsTheFile();
    void compareListsTheFieldsThatDiffer_data();
    void compareListsTheFieldsThatDiffer();
    void compareRefusesAnUnusableFile();

private:
    void connectDevice();
    QString filterFile(const char *text, const QString &name = QStringLiteral("filters.txt"));
    void rightClickGraph();

    QTemporaryDir m_config;
    QTemporaryDir m_files;
    ProgramImage m_image;
    FakeWaiter *m_clock = nullptr;
    FakeSerialLink *m_link = nullptr;
    FakeDevice *m_device = nullptr;
    RecordingPrompts *m_prompts = nullptr;
    MainWindow *m_window = nullptr;
};

void TestGraphMenu::initTestCase()
{
    keepSettingsIn(m_config.path());
    QVERIFY(m_files.isValid());
}

void TestGraphMenu::init()
{
    m_image.resetToDefaults();
    m_clock = new FakeWaiter;
    m_link = new FakeSerialLink(m_clock);
    m_device = new FakeDevice(*m_link, "01");
    m_prompts = new RecordingPrompts;
    MainWindow::Parts parts;
    parts.link = m_link;
    parts.waiter = m_clock;
    parts.prompts = m_prompts;
    parts.backdrop = false;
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
    delete m_window;
    delete m_prompts;
    delete m_device;
    delete m_link;
    delete m_clock;
}

void TestGraphMenu::connectDevice()
{
    m_prompts->onDialog = [](QDialog &dialog) { return connectOnFirstPort(dialog); };
    m_window->openConnectDialog(1);
    m_prompts->onDialog = nullptr;
    QVERIFY(m_window->session().connected);
}

QString TestGraphMenu::filterFile(const char *text, const QString &name)
{
    const QString path = m_files.filePath(name);
    writeFile(path, QByteArray(text));
    return path;
}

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
    QTest::newRow("start: Output-A crossover") << 0 << "Output-A";
    QTest::newRow("IN-1 PEQ") << In1Peq << "IN-1";
    QTest::newRow("IN-2 PEQ") << In2Peq << "IN-2";
    QTest::newRow("IN-2 delay") << In2Delay << "IN-2";
    QTest::newRow("IN-1 gain") << In1Gain << "IN-1";
    QTest::newRow("Output-B crossover") << OutBCrossover << "Output-B";
    QTest::newRow("Output-C PEQ") << OutCPeq << "Output-C";
    QTest::newRow("Output-D gain") << OutDGain << "Output-D";
}

void TestGraphMenu::rightClickOffersTheShownChannel()
{
    QFETCH(int, cell);
    QFETCH(QString, channel);
    if (cell)
        clickPicture(m_window, cell);
    const QRect before = m_window->findChild<QWidget *>(QStringLiteral("graph1259"))->geometry();
    rightClickGraph();
    QMenu *menu = m_window->graphMenu().menu();
    QTRY_VERIFY(menu->isVisible());
    QStringList texts;
    for (QAction *a : menu->actions())
        if (!a->isSeparator())
            texts << a->text();
    QCOMPARE(texts, (QStringList{channel, GraphMenu::ExportText, GraphMenu::ImportText, GraphMenu::CompareText,
                                 EditCommands::HistoryText, QStringLiteral("Keep as A"), QStringLiteral("Keep as B"),
                                 QStringLiteral("Switch to A"), QStringLiteral("Switch to B")}));
    QVERIFY(!menu->actions().constFirst()->isEnabled()); // the channel's name is no command
    menu->hide();
    QCOMPARE(m_window->findChild<QWidget *>(QStringLiteral("graph1259"))->geometry(), before);
    QVERIFY(m_prompts->messages.isEmpty());
}

void TestGraphMenu::offlineImportStoresAndSwitchesOn()
{
    fillBands(m_image);
    m_image.setPeqOn(1, 1); // the switches show "ON" only while the equaliser is on
    clickPicture(m_window, In2Peq);
    const ProgramImage before = m_image;
    const BandActiveFlags flagsBefore = m_window->bandFlags();
    const QImage graphBefore = m_window->graphImage();
    const EqImportResult expected
        = EqImport::importText(before, EqChannel::input(1), QString::fromLatin1(ThreeFilters));
    QCOMPARE(expected.outcome, EqImportResult::Outcome::Snapped); // the preamp is left out

    m_prompts->openPath = filterFile(ThreeFilters);
    m_window->graphMenu().importEqualiser();

    QCOMPARE(m_prompts->fileRequests.size(), 1);
    QVERIFY(!m_prompts->fileRequests[0].save);
    QCOMPARE(m_image, expected.image);
    for (int b = 0; b < ProgramImage::InputBandCount; ++b)
        QCOMPARE(m_image.inputBand(0, b), before.inputBand(0, b));
    const BandActiveFlags &flags = m_window->bandFlags();
    for (int b = 0; b < ProgramImage::InputBandCount; ++b) {
        QCOMPARE(flags.input[1][size_t(b)], b < 3 ? 1 : 0);
        QCOMPARE(flags.savedInput[1][size_t(b)], b < 3 ? 1 : 0);
        QCOMPARE(flags.input[0][size_t(b)], flagsBefore.input[0][size_t(b)]);
    }
    QVERIFY(m_link->writes().isEmpty());

    // The page shown follows: IN-2's switches and the graph.
    auto *panel = qobject_cast<InputPeqPanel *>(m_window->panel(Kind::InputPeq));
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
    for (const EqMessage &line : expected.messages)
        QVERIFY2(m.text.contains(line.lineText()), qPrintable(line.lineText()));
    QVERIFY(m.text.contains(QLatin1String("line 1: Preamp -4.5 dB ignored")));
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
    QTest::newRow("include") << In1Peq << QByteArray("Include: other.txt\nFilter 1: ON PK Fc 63 Hz Gain 1 dB Q 1\n")
                             << "line 1: ";
    QTest::newRow("no filter lines") << In1Peq << QByteArray("just a note\n") << "not a filter text";
}

void TestGraphMenu::refusedTextChangesNothing()
{
    QFETCH(int, cell);
    QFETCH(QByteArray, text);
    QFETCH(QString, refusal);
    fillBands(m_image);
    m_window->bandFlags().setFromImage(m_image);
    clickPicture(m_window, cell);
    const ProgramImage before = m_image;
    const BandActiveFlags flags = m_window->bandFlags();

    m_prompts->openPath = filterFile(text.constData(), QStringLiteral("refused.txt"));
    m_window->graphMenu().importEqualiser();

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
    QTest::newRow("IN-1") << false << In1Peq << '1';
    QTest::newRow("IN-2") << false << In2Peq << '2';
    QTest::newRow("IN-2 linked") << true << In2Peq << '0';
}

void TestGraphMenu::importSendsEveryBandOfTheChannel()
{
    QFETCH(bool, linked);
    QFETCH(int, cell);
    QFETCH(char, digit);
    fillBands(m_device->program);
    m_device->program.setInputLink(linked);
    if (linked)
        for (int b = 0; b < ProgramImage::InputBandCount; ++b)
            m_device->program.setInputBand(0, b, m_device->program.inputBand(1, b));
    connectDevice();
    clickPicture(m_window, cell);
    const int input = cell == In1Peq ? 0 : 1;
    const ProgramImage before = m_image;
    const qsizetype written = m_link->writes().size();

    m_prompts->openPath = filterFile(TwoFilters);
    m_window->graphMenu().importEqualiser();

    // Every band, the imported ones and those left None, in band order.
    QList<QByteArray> expected;
    for (int b = 0; b < ProgramImage::InputBandCount; ++b)
        expected << "(01" + CommandBody::inputBand(digit, b, m_image.inputBand(input, b));
    QCOMPARE(m_link->writes().mid(written), expected);
    QVERIFY(expected[0].startsWith(QByteArray("(01$021") + digit + "00005"));
    QVERIFY(expected[2].startsWith(QByteArray("(01$021") + digit + "02000"));

    QCOMPARE(m_image.inputBand(input, 0).type, quint8(5));
    QCOMPARE(m_image.inputBand(input, 1).type, quint8(3));
    for (int b = 2; b < ProgramImage::InputBandCount; ++b)
        QCOMPARE(m_image.inputBand(input, b).type, quint8(0));
    for (int b = 0; b < ProgramImage::InputBandCount; ++b) {
        QCOMPARE(m_image.inputBand(1 - input, b),
                 linked ? m_image.inputBand(input, b) : before.inputBand(1 - input, b));
        QCOMPARE(m_window->bandFlags().input[size_t(1 - input)][size_t(b)],
                 linked ? (b < 2 ? 1 : 0) : (before.inputBand(1 - input, b).type != 0 ? 1 : 0));
    }
    QCOMPARE(m_window->commandStatusText(), QStringLiteral("Responsion..................[ Ok ]"));
    QVERIFY(m_window->session().linkIdle);
    QCOMPARE(m_prompts->messages.size(), 1);
    const EqImportResult result
        = EqImport::importText(before, EqChannel::input(input), QString::fromLatin1(TwoFilters));
    QCOMPARE(m_prompts->messages[0].icon,
             result.outcome == EqImportResult::Outcome::Exact ? Icon::Information : Icon::Warning);
    QVERIFY(m_prompts->messages[0].text.contains(QLatin1String("Sent to the device.")));
    if (linked)
        QVERIFY(m_prompts->messages[0].text.contains(QLatin1String("IN-1 and IN-2 are linked")));
}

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

    m_prompts->openPath = filterFile(TwoFilters);
    m_window->graphMenu().importEqualiser();

    const EqImportResult expected = EqImport::importText(before, EqChannel::output(2), QString::fromLatin1(TwoFilters));
    QCOMPARE(m_image, expected.image);
    QVERIFY(m_image.outputBand(1, 0) != before.outputBand(1, 0));
    for (int b = 0; b < ProgramImage::OutputBandCount; ++b)
        QCOMPARE(m_image.outputBand(2, b), before.outputBand(2, b));
    QCOMPARE(m_link->writes().mid(written),
             (QList<QByteArray>{"(01" + CommandBody::outputBand(1, 0, m_image.outputBand(1, 0)),
                                "(01" + CommandBody::outputBand(1, 1, m_image.outputBand(1, 1)),
                                "(01" + CommandBody::outputBand(1, 2, m_image.outputBand(1, 2))}));
    QVERIFY(m_link->writes().constLast().startsWith("(01$045102000"));
    QCOMPARE(m_window->bandFlags().output[1], (std::array<int, 3>{1, 1, 0}));

    // The output page shows the lead's new bands.
    auto *panel = qobject_cast<OutputPeqPanel *>(m_window->panel(Kind::OutputPeq));
    QVERIFY(panel->isVisible());
    QVERIFY(!panel->editor().onSwitch(1)->isHidden());
    QVERIFY(panel->editor().onSwitch(2)->isHidden());
    QVERIFY(m_prompts->messages[0].text.contains(QLatin1String("its lead output B holds the group's bands")));
}

void TestGraphMenu::deviceThatStopsAnsweringEndsTheSending()
{
    connectDevice();
    clickPicture(m_window, In1Peq);
    m_device->silent = true;
    const qsizetype written = m_link->writes().size();

    m_prompts->openPath = filterFile(TwoFilters);
    m_window->graphMenu().importEqualiser();

    // Band 1 tried 17 times, nothing after it.
    const QByteArray band1 = "(01" + CommandBody::inputBand('1', 0, m_image.inputBand(0, 0));
    QCOMPARE(m_link->writes().mid(written).count(band1), 17);
    for (const QByteArray &w : m_link->writes().mid(written))
        QCOMPARE(w, band1);
    QCOMPARE(m_image.inputBand(0, 0).type, quint8(5)); // the program holds the import
    const RecordingPrompts::Message &m = m_prompts->messages.constLast();
    QCOMPARE(m.icon, Icon::Warning);
    QVERIFY2(m.text.contains(QLatin1String("The device did not take band 1: bands 1 to 11 were not sent.")),
             qPrintable(m.text));
}

void TestGraphMenu::exportWritesTheLibraryText_data()
{
    QTest::addColumn<int>("cell");
    QTest::addColumn<int>("filter");
    QTest::addColumn<bool>("linkOutputs");
    QTest::newRow("IN-1, REW") << In1Peq << 0 << false;
    QTest::newRow("IN-1 gain page, APO") << In1Gain << 1 << false;
    QTest::newRow("Output-C, APO") << OutCPeq << 1 << false;
    QTest::newRow("Output-C linked to B, REW") << OutCPeq << 0 << true;
    QTest::newRow("Output-B crossover page, REW") << OutBCrossover << 0 << false;
}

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

    const QString path = m_files.filePath(QStringLiteral("export-%1.txt").arg(QTest::currentDataTag()));
    m_prompts->savePath = path;
    m_prompts->chosenFilter = filter;
    m_window->graphMenu().exportEqualiser();

    QCOMPARE(m_prompts->fileRequests.size(), 1);
    QVERIFY(m_prompts->fileRequests[0].save);
    QCOMPARE(m_prompts->fileRequests[0].defaultSuffix, QStringLiteral("txt"));
    const EqFormat format = filter == 1 ? EqFormat::Apo : EqFormat::Rew;
    QCOMPARE(readFile(path), EqExport::text(m_image, channel, format).toUtf8());
    QVERIFY(m_prompts->messages.isEmpty());
    QCOMPARE(m_window->commandStatusText(),
             QStringLiteral("Equaliser of %1 exported to %2").arg(channel.name(), QFileInfo(path).fileName()));
}

void TestGraphMenu::exportLeavesOutBandsSwitchedOff()
{
    fillBands(m_image);
    m_image.setPeqOn(0, 1);
    m_window->bandFlags().setFromImage(m_image);
    clickPicture(m_window, In1Peq);
    auto *panel = qobject_cast<InputPeqPanel *>(m_window->panel(Kind::InputPeq));
    QTest::mouseClick(panel->editor().onSwitch(2), Qt::LeftButton); // band 3 switched off by the operator
    QCOMPARE(m_window->bandFlags().input[0][2], 0);

    ProgramImage sounding = m_image;
    PeqBand off = sounding.inputBand(0, 2);
    off.type = 0;
    sounding.setInputBand(0, 2, off);
    const QString path = m_files.filePath(QStringLiteral("sounding.txt"));
    m_prompts->savePath = path;
    m_window->graphMenu().exportEqualiser();
    QCOMPARE(readFile(path), EqExport::text(sounding, EqChannel::input(0), EqFormat::Rew).toUtf8());
}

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
        SizeLimit limit(40);
        QVERIFY(limit.isSet());
        m_window->graphMenu().exportEqualiser();
    }
    QCOMPARE(readFile(path), QByteArray("the file that was there"));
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

void TestGraphMenu::compareListsTheFieldsThatDiffer()
{
    QFETCH(bool, change);
    fillBands(m_image);
    const QString path = m_files.filePath(QStringLiteral("hall.kvr"));
    QVERIFY(ConfigFile::save(path, m_image).ok());
    const ProgramImage file = m_image;
    if (change) {
        m_image.setOutGain(2, 190);
        m_image.setInputBand(1, 4, PeqBand{1, 69, 30, 46});
    }
    const QList<FieldDifference> expected = ProgramComparison::compare(m_image, file);
    QCOMPARE(expected.size(), change ? 5 : 0); // the gain, and the band's four bytes

    QStringList rows;
    QString summary;
    QStringList headers;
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
    QCOMPARE(headers, (QStringList{QStringLiteral("Field"), QStringLiteral("Program"), QStringLiteral("hall.kvr")}));
    QCOMPARE(summary, change ? QStringLiteral("5 fields differ") : QStringLiteral("No differences"));
    if (change)
        QVERIFY2(rows.join(QLatin1Char('\n')).contains(QLatin1String("Output-C/outGain|190 (")),
                 qPrintable(rows.join(QLatin1Char('\n'))));
    QCOMPARE(m_image, before);
    QVERIFY(m_prompts->messages.isEmpty());
}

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

QTEST_MAIN(TestGraphMenu)
#include "tst_graphmenu.moc"
