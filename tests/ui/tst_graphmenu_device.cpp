/*
 * Drives the main window against a virtual device and checks that an equaliser text file imported
 * through the graph's menu ends up the same in the window's image and in the device. An import
 * writes the text to a file, opens the context menu, triggers the action and answers the preview
 * by clicking its buttons; the checks then read the image, the device state and the device's log.
 * Both tests share one rig, which has to be started and connected before a page is opened. Qt's
 * check macros leave just the function they stand in, so callers ask currentTestFailed() after a
 * helper.
 */
#include "DeviceWindowRig.h"
#include "WindowDriving.h"

#include "files/EqChannel.h"
#include "files/EqFilterText.h"
#include "files/EqImport.h"
#include "link/LinkTexts.h"
#include "model/ProgramImage.h"
#include "ui/controls/OwnerDrawButton.h"
#include "ui/controls/OwnerDrawListBox.h"
#include "ui/dialogs/ConnectDialog.h"
#include "ui/dialogs/EqImportPreview.h"
#include "ui/main/GraphMenu.h"
#include "ui/main/MainWindow.h"
#include "ui/panels/InputPeqPanel.h"
#include "ui/panels/InputSwitches.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

namespace {

using Kind = EditorPanel::Kind;

// The log texts expected below begin with "(01" for this device number, so they have to change
// together with it.
constexpr int DeviceNumber = 1;
constexpr int LongWaitMs = 20000;

// Ten filters as a room-measurement program exports them.
const char *const TenFilters = "Filter Settings file\r\n"
                               "\r\n"
                               "Room EQ V5.20.13\r\n"
                               "Dated: 12-Mar-2024 10:15:02\r\n"
                               "\r\n"
                               "Notes:Main left\r\n"
                               "\r\n"
                               "Equaliser: Generic\r\n"
                               "Average 1\r\n"
                               "Filter  1: ON  PK       Fc   31.5 Hz  Gain  -6.0 dB  Q  5.00\r\n"
                               "Filter  2: ON  PK       Fc   63.0 Hz  Gain  -4.5 dB  Q  4.00\r\n"
                               "Filter  3: ON  LSC      Fc   80.0 Hz  Gain   3.0 dB\r\n"
                               "Filter  4: ON  PK       Fc    125 Hz  Gain  -3.5 dB  Q  2.50\r\n"
                               "Filter  5: ON  NO       Fc    250 Hz  Q  8.00\r\n"
                               "Filter  6: ON  PK       Fc    500 Hz  Gain   2.0 dB  Q  1.40\r\n"
                               "Filter  7: ON  BP       Fc   1000 Hz  Q  1.00\r\n"
                               "Filter  8: ON  PK       Fc   2000 Hz  Gain  -2.5 dB  Q  3.00\r\n"
                               "Filter  9: ON  HSC      Fc   6300 Hz  Gain  -1.5 dB\r\n"
                               "Filter 10: ON  PK       Fc  12500 Hz  Gain   1.0 dB  Q  0.70\r\n";
// Six lines but five imported filters, since filter 3 is OFF. The frequencies are not in rising
// order, which shows that bands follow the order of the file.
const char *const FiveFilters = "Filter 1: ON PK Fc 40 Hz Gain -3 dB Q 2\n"
                                "Filter 2: ON PK Fc 90 Hz Gain -6 dB Q 6\n"
                                "Filter 3: OFF PK Fc 150 Hz Gain -6 dB Q 6\n"
                                "Filter 4: ON HSC Fc 10000 Hz Gain 2 dB\n"
                                "Filter 5: ON NO Fc 4000 Hz Q 12\n"
                                "Filter 6: ON PK Fc 700 Hz Gain 4 dB Q 1\n";
// The low shelf stands first, so the leading output's first band has a type that the test can
// recognise.
const char *const TwoFilters = "Filter 1: ON LSC Fc 120 Hz Gain 4 dB\n"
                               "Filter 2: ON PK Fc 2500 Hz Gain -3 dB Q 3\n";

// Fourteen filters: more than an input has bands.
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

void click(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// Answers the import's preview with its own buttons, after `setUp`.
std::function<int(QDialog &)> answerPreview(bool apply, const std::function<void(EqImportPreview &)> &setUp = {})
{
    // Both values are captured by copy because the returned function runs after answerPreview has
    // ended. Whatever setUp itself captured by reference still has to be alive when the dialog
    // opens.
    return [apply, setUp](QDialog &dialog) {
        auto *preview = qobject_cast<EqImportPreview *>(&dialog);
        // A dialog of another kind is rejected, so an unexpected prompt cannot pass for an applied
        // preview.
        if (!preview)
            return int(QDialog::Rejected);
        // The default setUp is an empty std::function, and calling one of those throws.
        if (setUp)
            setUp(*preview);
        // The click is handled before it returns, so result() already holds what the button's own
        // handler set.
        click(apply ? preview->applyButton() : preview->cancelButton());
        return preview->result();
    };
}

} // namespace

// Equaliser imports from the graph's menu against the virtual device on a
// pseudo-terminal, with the real serial adapter and real waits: into IN-1,
// into the linked inputs and into a linked output. After each the device
// holds what the window stored, and a fresh upload brings back the same
// program.
class TestGraphMenuDevice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test runs this after each test function, failed ones included, so a test may return early
    // without stopping the rig itself.
    void cleanup();

    void importedBandsComeBackByUpload();
    void previewCancelSendsNothingApplySendsTheBands();

private:
    void connectThroughTheDeviceList();
    // Chooses "Import equaliser…" in the graph's menu, the file answered and
    // the preview applied as shown.
    void importFile(const char *text);
    void chooseImport(const char *text);
    void deviceHoldsTheImage();

    DeviceWindowRig m_rig{DeviceNumber};
};

void TestGraphMenuDevice::initTestCase()
{
    m_rig.setUp();
}

void TestGraphMenuDevice::cleanup()
{
    m_rig.stop();
}

void TestGraphMenuDevice::connectThroughTheDeviceList()
{
    m_rig.connectThroughTheDeviceList();
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(m_rig.window().commandStatusText(), QStringLiteral("Uploaded Program ok..."));
}

void TestGraphMenuDevice::importFile(const char *text)
{
    // The messages add up over a test that imports several times, so the check is for one more
    // than before. It also guarantees that constLast() below has an element to return.
    const qsizetype messages = m_rig.prompts().messages.size();
    m_rig.prompts().onDialog = answerPreview(true);
    chooseImport(text);
    // Cleared as soon as chooseImport returns: the preview has to be opened and answered while the
    // action is being triggered. The checks below do not wait either, so the sending must be
    // finished by then too.
    m_rig.prompts().onDialog = nullptr;
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(m_rig.prompts().messages.size(), messages + 1);
    QVERIFY2(m_rig.prompts().messages.constLast().text.contains(QLatin1String("Sent to the device: ")),
             qPrintable(m_rig.prompts().messages.constLast().text));
    QCOMPARE(m_rig.window().commandStatusText(), QLatin1String(LinkText::ResponseOk));
}

// Chooses "Import equaliser…" in the graph's menu, the file answered; the
// preview is answered by the prompts' onDialog.
void TestGraphMenuDevice::chooseImport(const char *text)
{
    const QString path = m_rig.filePath(QStringLiteral("filters.txt"));
    QFile f(path);
    // Imports reuse this file name, and truncating keeps a shorter text from ending in lines of a
    // longer one. The name itself matters as well, since the result message checked in the preview
    // test begins with it.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
    f.close();
    m_rig.prompts().openPath = path;

    QWidget *graph = m_rig.window().findChild<QWidget *>(QStringLiteral("graph1259"));
    const QPoint at(300, 100);
    // The event needs the point twice, in the graph's own coordinates and in those of the screen.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, graph->mapToGlobal(at)); // a right click
    QApplication::sendEvent(graph, &event);
    QMenu *menu = m_rig.window().graphMenu().menu();
    QTRY_VERIFY(menu->isVisible());
    QAction *import = nullptr;
    for (QAction *a : menu->actions())
        if (a->text() == GraphMenu::ImportText)
            import = a;
    QVERIFY(import);
    // Triggering the action directly does not close the popup as a click on it would, so it is
    // hidden first and cannot hold on to mouse and keyboard while the preview is answered.
    menu->hide();
    import->trigger();
}

void TestGraphMenuDevice::deviceHoldsTheImage()
{
    // Comparing the list of differences with an empty one makes a failure print the fields that
    // differ.
    QCOMPARE(fieldDifferences(m_rig.host().state().current, m_rig.image), QStringList());
}

void TestGraphMenuDevice::importedBandsComeBackByUpload()
{
    DeviceState state = DeviceState::factory();
    // Both outputs of the pair get the same mask, 0x18, which has bits 3 and 4 set. It is put in
    // before the start so that the first upload brings the link into the window.
    for (int k : {1, 2})
        state.current.setLinkMask(k, 0x18); // B and C linked: B leads
    m_rig.start(state);
    if (QTest::currentTestFailed())
        return;

    connectThroughTheDeviceList();
    if (QTest::currentTestFailed())
        return;

    // IN-1 alone: ten filters, band 11 None; every band is sent with "1",
    // then PEQ ON, which the preview offers for an equaliser that is off.
    m_rig.openPage(1101);
    const ProgramImage before = m_rig.image;
    QCOMPARE(before.peqOn(0), 0);
    EqImportOptions peqOn;
    peqOn.peqOn = true;
    // The expected image is worked out with the same parser and apply step, but without window or
    // device. The comparison below therefore tests the way through menu, preview and sending, not
    // the conversion of the filters.
    const EqImportResult ten
        = EqImport::apply(before, EqChannel::input(0), EqFilterText::parse(QString::fromLatin1(TenFilters)), peqOn);
    QCOMPARE(ten.imported, 10);
    importFile(TenFilters);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(m_rig.image, ten.image);
    // The digit after "$021" is the input: 1 for IN-1, 2 for IN-2 and 0 for both when linked. Ten
    // filters still give 11 lines, because the band left at None is sent too.
    QCOMPARE(m_rig.log().lines().filter(QStringLiteral("<- (01$0211")).size(), 11);
    QCOMPARE(m_rig.log().received("(01$0261001"), 1);
    deviceHoldsTheImage();

    // The inputs linked on the panel: the import into IN-2 goes to both.
    m_rig.openPage(1107);
    auto *panel = qobject_cast<InputPeqPanel *>(m_rig.window().panel(Kind::InputPeq));
    click(panel->switches().linkBox());
    QVERIFY(m_rig.image.inputLink());
    importFile(FiveFilters);
    if (QTest::currentTestFailed())
        return;
    // Still 11 lines and not 22: one command with digit 0 reaches both inputs.
    QCOMPARE(m_rig.log().lines().filter(QStringLiteral("<- (01$0210")).size(), 11);
    for (int b = 0; b < ProgramImage::InputBandCount; ++b)
        QCOMPARE(m_rig.image.inputBand(0, b), m_rig.image.inputBand(1, b));
    // A switched-off filter takes no band. Filters 1, 2, 4, 5 and 6 fill the indices 0 to 4, so
    // filter 5, the NO line, is at index 3.
    QCOMPARE(m_rig.image.inputBand(0, 3).type, quint8(5)); // the notch after the switched-off filter
    deviceHoldsTheImage();

    // Output C, linked to B: B's bands change, and "$045" carries B's digit.
    m_rig.openPage(1021);
    const ProgramImage beforeOutput = m_rig.image;
    importFile(TwoFilters);
    if (QTest::currentTestFailed())
        return;
    // Outputs are counted from zero here, unlike the inputs above: 1 is B and 2 is C. No line with
    // C's digit may appear, although C's page is the open one.
    QCOMPARE(m_rig.log().lines().filter(QStringLiteral("<- (01$0451")).size(), 3);
    QCOMPARE(m_rig.log().lines().filter(QStringLiteral("<- (01$0452")).size(), 0);
    // Type 4 is the LSC line that comes first in the file.
    QCOMPARE(m_rig.image.outputBand(1, 0).type, quint8(4));
    // C keeps its own stored bands, even though the import was started from its page.
    for (int b = 0; b < ProgramImage::OutputBandCount; ++b)
        QCOMPARE(m_rig.image.outputBand(2, b), beforeOutput.outputBand(2, b));
    deviceHoldsTheImage();

    // The device's program, uploaded afresh into the window.
    const ProgramImage imported = m_rig.image;
    m_rig.disconnectThroughTheDeviceList();
    connectThroughTheDeviceList();
    if (QTest::currentTestFailed())
        return;
    // The list comes first because it names the fields in a failure; the plain comparison then
    // covers the whole image.
    QCOMPARE(fieldDifferences(m_rig.image, imported), QStringList());
    QVERIFY(m_rig.image == imported);

    m_rig.prompts().onDialog = [](QDialog &) { return int(QDialog::Accepted); };
    m_rig.window().close();
    // The count runs over the whole test: one goodbye from the disconnect above and one from
    // closing the window.
    QTRY_COMPARE_WITH_TIMEOUT(m_rig.log().received("(01bye"), 2, LongWaitMs);
}

void TestGraphMenuDevice::previewCancelSendsNothingApplySendsTheBands()
{
    m_rig.start(DeviceState::factory());
    if (QTest::currentTestFailed())
        return;
    connectThroughTheDeviceList();
    if (QTest::currentTestFailed())
        return;
    m_rig.openPage(1107);
    const ProgramImage before = m_rig.image;
    // Marks where the log stands after connecting and opening the page, so that traffic from
    // before the imports is left out below.
    const qsizetype logged = m_rig.log().lines().size();

    // Cancel: the preview was shown, the device heard nothing of it.
    bool shown = false;
    // The flag proves that the preview really came up. Without it, an import that never got that
    // far would also leave image and device unchanged and pass the checks for Cancel.
    m_rig.prompts().onDialog = answerPreview(false, [&](EqImportPreview &preview) {
        shown = true;
        QVERIFY(preview.importResult().fitted);
        QCOMPARE(preview.bandsBox()->value(), ProgramImage::InputBandCount);
    });
    chooseImport(FourteenFilters);
    QVERIFY(shown);
    QCOMPARE(m_rig.image, before);
    QVERIFY(m_rig.prompts().messages.isEmpty());
    // Only lines with "$" after the device number count as commands here; other traffic may go on
    // while the preview is open.
    for (const QString &line : m_rig.log().lines().mid(logged))
        QVERIFY2(!line.startsWith(QLatin1String("<- (01$")), qPrintable(line));
    deviceHoldsTheImage();

    // Apply with 7 of the 11 bands: the device logs bands 1 .. 7 of IN-2 and
    // PEQ ON, nothing else, and holds what the window stored.
    m_rig.prompts().onDialog = answerPreview(true, [](EqImportPreview &preview) { preview.bandsBox()->setValue(7); });
    chooseImport(FourteenFilters);
    m_rig.prompts().onDialog = nullptr;
    // Reading starts at the same mark as for Cancel. That part was just shown to hold no commands,
    // so what is collected here comes from Apply.
    QStringList commands;
    for (const QString &line : m_rig.log().lines().mid(logged))
        if (line.startsWith(QLatin1String("<- (01$")))
            commands << line.mid(3);
    // Band numbers in the commands are two digits counted from zero, so bands 1 to 7 of IN-2 are
    // 00 to 06 after "$0212". Just the beginnings are compared; the values that follow are covered
    // by comparing the device's image.
    const QStringList expected{"(01$021200", "(01$021201", "(01$021202", "(01$021203",
                               "(01$021204", "(01$021205", "(01$021206", "(01$0262001"};
    // Equal sizes rule out extra commands and keep the index into expected in range. The loop then
    // checks the order too, with PEQ ON after the bands.
    QCOMPARE(commands.size(), expected.size());
    for (qsizetype c = 0; c < commands.size(); ++c)
        QVERIFY2(commands[c].startsWith(expected[c]), qPrintable(commands[c]));
    QCOMPARE(m_rig.image.peqOn(1), 1);
    // Index 7 is band 8, the first one beyond the chosen seven.
    for (int b = 7; b < ProgramImage::InputBandCount; ++b)
        QCOMPARE(m_rig.image.inputBand(1, b), before.inputBand(1, b));
    QVERIFY(m_rig.image.inputBand(1, 0) != before.inputBand(1, 0));
    deviceHoldsTheImage();
    // Cancel left no message, so the single one is from Apply.
    QCOMPARE(m_rig.prompts().messages.size(), 1);
    const QString text = m_rig.prompts().messages[0].text;
    // The text is checked up to "RMS " and again from the gain line on, which leaves the computed
    // figures of the fit open.
    QVERIFY2(text.startsWith(QLatin1String("filters.txt: 14 filters fitted into bands 1 to 7 of IN-2; bands 8 to 11 "
                                           "kept as they are.\nfit: RMS ")),
             qPrintable(text));
    QVERIFY2(text.contains(QLatin1String("Gain unchanged, PEQ switched on, master delay unchanged.\nSent to the "
                                         "device: bands 1 to 7 and PEQ ON.\n")),
             qPrintable(text));
}

// Supplies main() with an application object and runs the private slots in the order they are
// declared. The moc include after it is needed because the Q_OBJECT class is defined in a source
// file, not in a header.
QTEST_MAIN(TestGraphMenuDevice)
#include "tst_graphmenu_device.moc"
