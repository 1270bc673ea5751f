/*
 * Drives the equaliser panels with mouse and key events and checks the outcome in three places:
 * the window's program image, the device's own state, and the image after a fresh upload. One test
 * runs the whole chain, because each stage builds on the one before: connect, edit the inputs,
 * edit the outputs, compare, reconnect, close. The edits are checked as stored indices, not as the
 * texts typed. After a helper that checks things itself, the caller asks whether the test has
 * failed before it goes on.
 */
#include "DeviceWindowRig.h"
#include "WindowDriving.h"

#include "link/LinkTexts.h"
#include "model/ProgramImage.h"
#include "ui/controls/FilteredEdit.h"
#include "ui/controls/HandCursorPicture.h"
#include "ui/controls/OwnerDrawButton.h"
#include "ui/controls/OwnerDrawListBox.h"
#include "ui/dialogs/ConnectDialog.h"
#include "ui/main/MainWindow.h"
#include "ui/panels/BandEditor.h"
#include "ui/panels/BandScrollBar.h"
#include "ui/panels/InputPeqPanel.h"
#include "ui/panels/InputSwitches.h"
#include "ui/panels/OutputPeqPanel.h"

#include <QComboBox>
#include <QTest>

namespace {

using Field = EqualiserBands::Field;
using Kind = EditorPanel::Kind;

constexpr int DeviceNumber = 1;
constexpr int LongWaitMs = 20000;

void click(QWidget *widget, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mouseClick(widget, button, {}, widget->rect().center());
}

// The sign picks the arrow and the magnitude the number of clicks; zero clicks nothing. In the
// results below the add-line arrow lowers the stored index and the sub-line arrow raises it: 3
// steps take a frequency from 69 to 66, -2 steps take a level from 24 to 26.
void lineSteps(BandScrollBar *bar, int steps)
{
    const QStyle::SubControl part = steps < 0 ? QStyle::SC_ScrollBarSubLine : QStyle::SC_ScrollBarAddLine;
    for (int i = 0; i < qAbs(steps); ++i)
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->partRect(part).center());
}

void type(FilteredEdit *edit, const QString &text)
{
    click(edit);
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Tab);
}

void keyOnTypes(BandEditor &editor, Qt::Key key, int times = 1)
{
    editor.typeList()->setFocus();
    for (int i = 0; i < times; ++i)
        QTest::keyClick(editor.typeList(), key);
}

} // namespace

// The equaliser panels of the program's main window against the virtual
// device on a pseudo-terminal, with the real serial adapter and real waits:
// bands of both inputs and of two outputs edited by mouse and keys, then the
// device's program uploaded again. Every field the device holds is the one
// the window stored.
class TestEqualiserDevice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void editedBandsComeBackByUpload();

private:
    void connectThroughTheDeviceList();
    void editInputs();
    void editOutputs();

    DeviceWindowRig m_rig{DeviceNumber};
};

void TestEqualiserDevice::initTestCase()
{
    m_rig.setUp();
}

// Runs after a failed test too, so the early returns below need no stop of their own.
void TestEqualiserDevice::cleanup()
{
    m_rig.stop();
}

void TestEqualiserDevice::connectThroughTheDeviceList()
{
    m_rig.connectThroughTheDeviceList();
    // A failed check inside a helper returns from that helper only, so the caller has to ask.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(m_rig.window().commandStatusText(), QStringLiteral("Uploaded Program ok..."));
}

void TestEqualiserDevice::editInputs()
{
    m_rig.openPage(1101); // IN-1 PEQ
    auto *panel = qobject_cast<InputPeqPanel *>(m_rig.window().panel(Kind::InputPeq));
    QVERIFY(panel && panel->isVisible());
    BandEditor &editor = panel->editor();

    click(panel->switches().peqOnBox());
    QCOMPARE(m_rig.image.peqOn(0), 1);

    click(editor.idleSelector(0));
    keyOnTypes(editor, Qt::Key_Down); // Peaking
    lineSteps(editor.bar(Field::Frequency), 3);
    type(editor.edit(Field::Q), QStringLiteral("2"));
    type(editor.edit(Field::Level), QStringLiteral("-3"));

    click(editor.idleSelector(4));
    // End goes to the last type, 5, whatever was chosen before; two steps up then give 4 and 3,
    // the type expected of this band below.
    keyOnTypes(editor, Qt::Key_End);   // Notch
    keyOnTypes(editor, Qt::Key_Up, 2); // Lo-Shelf, Hi-Shelf
    lineSteps(editor.bar(Field::Level), -2);

    // The inputs linked: IN-2 becomes a copy of IN-1, and every edit from
    // now on goes to both.
    click(panel->switches().linkBox());
    QVERIFY(m_rig.image.inputLink());
    click(editor.idleSelector(9));
    keyOnTypes(editor, Qt::Key_Down, 2); // Bandpass
    type(editor.edit(Field::Frequency), QStringLiteral("5k"));
    lineSteps(editor.bar(Field::Q), 4);
    // Band 0 must keep its type and values through both switch clicks, as the first comparison
    // below requires.
    click(editor.onSwitch(0));
    click(editor.offSwitch(0));

    // The order is type, frequency, level, Q. Values left alone read 69, 24 and 46. A level index
    // is half a dB with 24 at 0 dB, so the typed -3 gives 24 - 6 = 18.
    QCOMPARE(m_rig.image.inputBand(0, 0), (PeqBand{1, 66, 18, 33}));
    QCOMPARE(m_rig.image.inputBand(0, 4), (PeqBand{3, 69, 26, 46}));
    // This band was edited on the IN-1 page after linking, so reading it from input 1 shows that
    // the edit reached IN-2.
    QCOMPARE(m_rig.image.inputBand(1, 9), (PeqBand{2, 97, 24, 42}));
    for (int b = 0; b < ProgramImage::InputBandCount; ++b)
        QCOMPARE(m_rig.image.inputBand(1, b), m_rig.image.inputBand(0, b));
}

void TestEqualiserDevice::editOutputs()
{
    m_rig.openPage(1021); // output C PEQ
    auto *panel = qobject_cast<OutputPeqPanel *>(m_rig.window().panel(Kind::OutputPeq));
    QVERIFY(panel && panel->isVisible());
    BandEditor &editor = panel->editor();

    click(editor.idleSelector(1));
    keyOnTypes(editor, Qt::Key_End); // Notch
    type(editor.edit(Field::Q), QStringLiteral("10"));
    lineSteps(editor.bar(Field::Frequency), -2);
    click(editor.idleSelector(2));
    keyOnTypes(editor, Qt::Key_Down, 4); // Lo-Shelf
    type(editor.edit(Field::Level), QStringLiteral("-6"));
    QCOMPARE(m_rig.image.outputBand(2, 1), (PeqBand{5, 71, 24, 60}));
    QCOMPARE(m_rig.image.outputBand(2, 2), (PeqBand{4, 69, 12, 46}));

    m_rig.openPage(1023); // output E PEQ
    // The same panel serves output E, so `panel` and `editor` are used on after the page change.
    QVERIFY(panel->isVisible());
    click(editor.idleSelector(0));
    keyOnTypes(editor, Qt::Key_Down); // Peaking
    lineSteps(editor.bar(Field::Level), -5);
    QCOMPARE(m_rig.image.outputBand(4, 0), (PeqBand{1, 69, 29, 46}));
}

void TestEqualiserDevice::editedBandsComeBackByUpload()
{
    m_rig.start(DeviceState::factory());
    if (QTest::currentTestFailed())
        return;

    connectThroughTheDeviceList();
    if (QTest::currentTestFailed())
        return;
    // A copy from before the first edit, kept to prove later that the edits changed something.
    const ProgramImage factory = m_rig.image;

    editInputs();
    if (QTest::currentTestFailed())
        return;
    editOutputs();
    if (QTest::currentTestFailed())
        return;

    QCOMPARE(m_rig.window().commandStatusText(), QLatin1String(LinkText::ResponseOk));
    QVERIFY(m_rig.prompts().messages.isEmpty());
    // received() gives a count, so a command sent twice fails here as well as a missing one.
    QVERIFY(m_rig.log().received("(01$0261001") == 1);
    QVERIFY(m_rig.log().received("(01$0201001") == 1);
    // Without this, the comparison with the device would also pass if no edit had been stored.
    QVERIFY(!fieldDifferences(factory, m_rig.image).isEmpty());
    // What the device applied, field by field.
    QCOMPARE(fieldDifferences(m_rig.host().state().current, m_rig.image), QStringList());

    // The device's program, uploaded afresh into the window.
    const ProgramImage edited = m_rig.image;
    m_rig.disconnectThroughTheDeviceList();
    connectThroughTheDeviceList();
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(fieldDifferences(m_rig.image, edited), QStringList());
    // fieldDifferences() names what differs but looks at the ranged fields only, so the images are
    // compared as a whole too.
    QVERIFY(m_rig.image == edited);

    // With no handler the prompts reject a dialog; one raised by closing the window is accepted
    // instead.
    m_rig.prompts().onDialog = [](QDialog &) { return int(QDialog::Accepted); };
    m_rig.window().close();
    // Two in all: one from the disconnect above, one from closing the window.
    QTRY_COMPARE_WITH_TIMEOUT(m_rig.log().received("(01bye"), 2, LongWaitMs);
}

QTEST_MAIN(TestEqualiserDevice)
#include "tst_equaliser_device.moc"
