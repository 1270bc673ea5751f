#include "PanelInput.h"
#include "RecordingPrompts.h"
#include "TestSettings.h"
#include "WindowDriving.h"

#include "DeviceLog.h"
#include "SimulatorHost.h"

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
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

constexpr int DeviceNumber = 1;
constexpr int ProgramNumber = 12;

template <typename T = QWidget> T *child(QWidget *window, const QString &name)
{
    return window->findChild<T *>(name);
}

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
    void connectThroughTheDeviceList();
    void disconnectThroughTheDeviceList();
    void clickCell(int id);
    void expectAnswered(const QByteArray &body);

    QTemporaryDir m_config;
    QTemporaryDir m_dir;
    ProgramImage m_image;
    std::unique_ptr<DeviceLog> m_log;
    std::unique_ptr<SimulatorHost> m_host;
    std::unique_ptr<RecordingPrompts> m_prompts;
    std::unique_ptr<MainWindow> m_window;
};

void TestPanelsDevice::initTestCase()
{
    QVERIFY(m_config.isValid());
    QVERIFY(m_dir.isValid());
    keepSettingsIn(m_config.path());
}

void TestPanelsDevice::init()
{
    m_log = std::make_unique<DeviceLog>();
    DeviceState device = DeviceState::factory();
    device.current.setProgramId(ProgramNumber);
    QString error;
    m_host = startLoggedDevice(*m_log,
                               HostOptions{
                                   .deviceId = DeviceNumber,
                                   .linkPath = m_dir.filePath(QStringLiteral("com1")),
                                   .pacing = false,
                               },
                               device, &error);
    QVERIFY2(m_host, qPrintable(error));

    m_image.resetToDefaults();
    m_prompts = std::make_unique<RecordingPrompts>();
    m_window = std::make_unique<MainWindow>(m_image, partsOnPort(*m_prompts, m_host->portPath()));
    m_window->show();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void TestPanelsDevice::cleanup()
{
    m_window.reset();
    m_prompts.reset();
    m_host.reset();
    m_log.reset();
}

void TestPanelsDevice::connectThroughTheDeviceList()
{
    m_prompts->onDialog = [](QDialog &dialog) { return connectOnFirstPort(dialog); };
    doubleClickDevice(*m_window, DeviceNumber);
    m_prompts->onDialog = nullptr;
    QVERIFY(m_window->session().connected);
}

void TestPanelsDevice::disconnectThroughTheDeviceList()
{
    m_prompts->onDialog = disconnectInDialog;
    doubleClickDevice(*m_window, DeviceNumber);
    m_prompts->onDialog = nullptr;
    QVERIFY(!m_window->session().connected);
}

void TestPanelsDevice::clickCell(int id)
{
    QWidget *cell = child(m_window.get(), QStringLiteral("cell%1").arg(id));
    QVERIFY2(cell, qPrintable(QString::number(id)));
    QTest::mouseClick(cell, Qt::LeftButton, {}, cell->rect().center());
}

// The device took the command at the first write.
void TestPanelsDevice::expectAnswered(const QByteArray &body)
{
    QTRY_VERIFY2(m_log->received("(01" + body) == 1,
                 qPrintable(QString::fromLatin1(body) + QLatin1Char('\n')
                            + m_log->lines().filter(QLatin1String("$0")).join(QLatin1Char('\n'))));
    QCOMPARE(m_window->commandStatusText(), QLatin1String(LinkText::ResponseOk));
    QVERIFY(m_window->session().linkIdle);
}

void TestPanelsDevice::everyPanelEditsTheDevice()
{
    connectThroughTheDeviceList();
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(m_image.programId(), ProgramNumber);

    // Crossover of output A (the page at start): high-pass type, a step of
    // its bar, and a typed low-pass frequency.
    using K = EditorPanel::Kind;
    MainWindow &w = *m_window;
    auto *hpType = control<QComboBox>(w, K::Crossover, QStringLiteral("combo1228"));
    hpType->setFocus();
    QTest::keyClick(hpType, Qt::Key_Down);
    expectAnswered("$0410001");
    PanelInput::clickArrow(control<ActionScrollBar>(w, K::Crossover, QStringLiteral("scroll1181")), true);
    expectAnswered("$0420002");
    PanelInput::typeInto(control<FilteredEdit>(w, K::Crossover, QStringLiteral("edit1229")), QStringLiteral("2k"));
    expectAnswered("$0440081");

    // Gain of output B: one step up and the inverse polarity.
    clickCell(1041);
    auto *outLevel = control<HandCursorSlider>(w, K::Gain, QStringLiteral("slider1099"));
    QVERIFY(outLevel->isVisible());
    outLevel->setFocus();
    QTest::keyClick(outLevel, Qt::Key_Up);
    expectAnswered("$0491182");
    QTest::mouseClick(control(w, K::Gain, QStringLiteral("radio1652")), Qt::LeftButton);
    expectAnswered("$0521001");

    // Gain of IN-2: one step down and its equaliser on.
    clickCell(1109);
    auto *inLevel = control<HandCursorSlider>(w, K::Gain, QStringLiteral("slider1100"));
    QVERIFY(inLevel->isVisible());
    inLevel->setFocus();
    QTest::keyClick(inLevel, Qt::Key_Down);
    expectAnswered("$0252180");
    QTest::mouseClick(control(w, K::Gain, QStringLiteral("check1432")), Qt::LeftButton);
    expectAnswered("$0262001");

    // Master delay of IN-1, typed.
    clickCell(1103);
    FilteredEdit *masterDelay = control<FilteredEdit>(w, K::MasterDelay, QStringLiteral("edit1230"));
    QVERIFY(masterDelay->isVisible());
    PanelInput::typeInto(masterDelay, QStringLiteral("100"));
    expectAnswered("$0381006445");

    // Delay of output C, one step up.
    clickCell(1033);
    PanelInput::clickArrow(control<ActionScrollBar>(w, K::OutputDelay, QStringLiteral("scroll1180")), true);
    expectAnswered("$0512000001");

    // Limiter of output D.
    clickCell(1028);
    auto *limiter = control<OwnerDrawListBox>(w, K::Limiter, QStringLiteral("list1250"));
    QVERIFY(limiter->isVisible());
    limiter->scrollToItem(limiter->item(12));
    QTest::mouseClick(limiter->viewport(), Qt::LeftButton, {}, limiter->visualItemRect(limiter->item(12)).center());
    expectAnswered("$0503012");

    QCOMPARE(m_image.hpType(0), 1);
    QCOMPARE(m_image.hpFreqIndex(0), 2);
    QCOMPARE(m_image.lpFreqIndex(0), 81);
    QCOMPARE(m_image.outGain(1), 182);
    QCOMPARE(m_image.phaseInverse(1), 1);
    QCOMPARE(m_image.inGain(1), 180);
    QCOMPARE(m_image.peqOn(1), 1);
    QCOMPARE(m_image.masterDelay(0), 6445u);
    QCOMPARE(m_image.delaySteps(2), 1u);
    QCOMPARE(m_image.limiterIndex(3), 12);
    QVERIFY(m_prompts->messages.isEmpty());

    // A new connection uploads the device's program over the image: every
    // field comes back as the panels left it.
    const ProgramImage edited = m_image;
    disconnectThroughTheDeviceList();
    m_image.resetToDefaults();
    connectThroughTheDeviceList();
    if (QTest::currentTestFailed())
        return;
    for (const FieldInfo &field : ProgramImage::rangedFields()) {
        const quint32 got = field.size == 4 ? m_image.u32(field.offset) : m_image.byte(field.offset);
        const quint32 want = field.size == 4 ? edited.u32(field.offset) : edited.byte(field.offset);
        QVERIFY2(got == want, qPrintable(QStringLiteral("%1: %2, expected %3").arg(field.label()).arg(got).arg(want)));
    }
    QCOMPARE(m_image.toByteArray(), edited.toByteArray());
    // The limiter page shows the uploaded choice.
    QCOMPARE(limiter->currentRow(), 12);

    // An entry still open when the window goes is dropped quietly.
    clickCell(1031);
    auto *outputDelay = control<FilteredEdit>(w, K::OutputDelay, QStringLiteral("edit1234"));
    QTest::mouseClick(outputDelay, Qt::LeftButton);
    QTest::keyClicks(outputDelay, QStringLiteral("5"));
    QVERIFY(outputDelay->hasFocus());
    m_window.reset();
    QCOMPARE(m_image.delaySteps(0), edited.delaySteps(0));
}

QTEST_MAIN(TestPanelsDevice)
#include "tst_panels_device.moc"
