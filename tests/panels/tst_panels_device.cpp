#include "DeviceWindowRig.h"
#include "PanelInput.h"

#include "link/LinkTexts.h"
#include "model/ProgramImage.h"
#include "ui/controls/FilteredEdit.h"
#include "ui/controls/HandCursorSlider.h"
#include "ui/controls/OwnerDrawButton.h"
#include "ui/controls/OwnerDrawListBox.h"
#include "ui/dialogs/ConnectDialog.h"
#include "ui/main/MainWindow.h"
#include "ui/panels/ActionScrollBar.h"

#include <QComboBox>
#include <QTest>

namespace {

constexpr int DeviceNumber = 1;
constexpr int ProgramNumber = 12;

// Control ids repeat from panel to panel: each is looked up in its own.
template <typename T = QWidget> T *control(MainWindow &window, EditorPanel::Kind kind, const QString &name)
{
    T *found = window.panel(kind)->findChild<T *>(name);
    if (!found)
        qWarning("no %s", qPrintable(name));
    return found;
}

} // namespace

// The crossover, gain, delay and limiter panels in the real main window on
// the real serial adapter, against the virtual device on a pseudo-terminal:
// each panel edits a value, the device takes every command, and a new
// connection (which uploads the device's program) brings back exactly the
// program the panels made.
class TestPanelsDevice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void everyPanelEditsTheDevice();

private:
    void expectAnswered(const QByteArray &body);

    DeviceWindowRig m_rig{DeviceNumber};
};

void TestPanelsDevice::initTestCase()
{
    m_rig.setUp();
}

void TestPanelsDevice::init()
{
    DeviceState device = DeviceState::factory();
    device.current.setProgramId(ProgramNumber);
    m_rig.start(device);
}

void TestPanelsDevice::cleanup()
{
    m_rig.stop();
}

// The device took the command at the first write.
void TestPanelsDevice::expectAnswered(const QByteArray &body)
{
    QTRY_VERIFY2(m_rig.log().received("(01" + body) == 1,
                 qPrintable(QString::fromLatin1(body) + QLatin1Char('\n')
                            + m_rig.log().lines().filter(QLatin1String("$0")).join(QLatin1Char('\n'))));
    QCOMPARE(m_rig.window().commandStatusText(), QLatin1String(LinkText::ResponseOk));
    QVERIFY(m_rig.window().session().linkIdle);
}

void TestPanelsDevice::everyPanelEditsTheDevice()
{
    m_rig.connectThroughTheDeviceList();
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(m_rig.image.programId(), ProgramNumber);

    // Crossover of output A (the page at start): high-pass type, a step of
    // its bar, and a typed low-pass frequency.
    using K = EditorPanel::Kind;
    MainWindow &w = m_rig.window();
    auto *hpType = control<QComboBox>(w, K::Crossover, QStringLiteral("combo1228"));
    hpType->setFocus();
    QTest::keyClick(hpType, Qt::Key_Down);
    expectAnswered("$0410001");
    PanelInput::clickArrow(control<ActionScrollBar>(w, K::Crossover, QStringLiteral("scroll1181")), true);
    expectAnswered("$0420002");
    PanelInput::typeInto(control<FilteredEdit>(w, K::Crossover, QStringLiteral("edit1229")), QStringLiteral("2k"));
    expectAnswered("$0440081");

    // Gain of output B: one step up and the inverse polarity.
    m_rig.openPage(1041);
    auto *outLevel = control<HandCursorSlider>(w, K::Gain, QStringLiteral("slider1099"));
    QVERIFY(outLevel->isVisible());
    outLevel->setFocus();
    QTest::keyClick(outLevel, Qt::Key_Up);
    expectAnswered("$0491182");
    QTest::mouseClick(control(w, K::Gain, QStringLiteral("radio1652")), Qt::LeftButton);
    expectAnswered("$0521001");

    // Gain of IN-2: one step down and its equaliser on.
    m_rig.openPage(1109);
    auto *inLevel = control<HandCursorSlider>(w, K::Gain, QStringLiteral("slider1100"));
    QVERIFY(inLevel->isVisible());
    inLevel->setFocus();
    QTest::keyClick(inLevel, Qt::Key_Down);
    expectAnswered("$0252180");
    QTest::mouseClick(control(w, K::Gain, QStringLiteral("check1432")), Qt::LeftButton);
    expectAnswered("$0262001");

    // Master delay of IN-1, typed.
    m_rig.openPage(1103);
    FilteredEdit *masterDelay = control<FilteredEdit>(w, K::MasterDelay, QStringLiteral("edit1230"));
    QVERIFY(masterDelay->isVisible());
    PanelInput::typeInto(masterDelay, QStringLiteral("100"));
    expectAnswered("$0381006445");

    // Delay of output C, one step up.
    m_rig.openPage(1033);
    PanelInput::clickArrow(control<ActionScrollBar>(w, K::OutputDelay, QStringLiteral("scroll1180")), true);
    expectAnswered("$0512000001");

    // Limiter of output D.
    m_rig.openPage(1028);
    auto *limiter = control<OwnerDrawListBox>(w, K::Limiter, QStringLiteral("list1250"));
    QVERIFY(limiter->isVisible());
    limiter->scrollToItem(limiter->item(12));
    QTest::mouseClick(limiter->viewport(), Qt::LeftButton, {}, limiter->visualItemRect(limiter->item(12)).center());
    expectAnswered("$0503012");

    QCOMPARE(m_rig.image.hpType(0), 1);
    QCOMPARE(m_rig.image.hpFreqIndex(0), 2);
    QCOMPARE(m_rig.image.lpFreqIndex(0), 81);
    QCOMPARE(m_rig.image.outGain(1), 182);
    QCOMPARE(m_rig.image.phaseInverse(1), 1);
    QCOMPARE(m_rig.image.inGain(1), 180);
    QCOMPARE(m_rig.image.peqOn(1), 1);
    QCOMPARE(m_rig.image.masterDelay(0), 6445u);
    QCOMPARE(m_rig.image.delaySteps(2), 1u);
    QCOMPARE(m_rig.image.limiterIndex(3), 12);
    QVERIFY(m_rig.prompts().messages.isEmpty());

    // A new connection uploads the device's program over the image: every
    // field comes back as the panels left it.
    const ProgramImage edited = m_rig.image;
    m_rig.disconnectThroughTheDeviceList();
    m_rig.image.resetToDefaults();
    m_rig.connectThroughTheDeviceList();
    if (QTest::currentTestFailed())
        return;
    for (const FieldInfo &field : ProgramImage::rangedFields()) {
        const quint32 got = field.size == 4 ? m_rig.image.u32(field.offset) : m_rig.image.byte(field.offset);
        const quint32 want = field.size == 4 ? edited.u32(field.offset) : edited.byte(field.offset);
        QVERIFY2(got == want, qPrintable(QStringLiteral("%1: %2, expected %3").arg(field.label()).arg(got).arg(want)));
    }
    QCOMPARE(m_rig.image.toByteArray(), edited.toByteArray());
    // The limiter page shows the uploaded choice.
    QCOMPARE(limiter->currentRow(), 12);

    // An entry still open when the window goes is dropped quietly.
    m_rig.openPage(1031);
    auto *outputDelay = control<FilteredEdit>(w, K::OutputDelay, QStringLiteral("edit1234"));
    QTest::mouseClick(outputDelay, Qt::LeftButton);
    QTest::keyClicks(outputDelay, QStringLiteral("5"));
    QVERIFY(outputDelay->hasFocus());
    m_rig.closeWindow();
    QCOMPARE(m_rig.image.delaySteps(0), edited.delaySteps(0));
}

QTEST_MAIN(TestPanelsDevice)
#include "tst_panels_device.moc"
