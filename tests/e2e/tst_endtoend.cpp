#include "DeviceWindowRig.h"
#include "PanelInput.h"
#include "WindowDriving.h"

#include "link/LinkTexts.h"
#include "link/SerialLink.h"
#include "model/ProgramImage.h"
#include "ui/controls/CBmpMenu.h"
#include "ui/controls/FilteredEdit.h"
#include "ui/controls/FilteredTextEdit.h"
#include "ui/controls/HandCursorPicture.h"
#include "ui/controls/HandCursorSlider.h"
#include "ui/controls/OwnerDrawButton.h"
#include "ui/controls/OwnerDrawListBox.h"
#include "ui/dialogs/ChannelLinkDialog.h"
#include "ui/dialogs/ConnectDialog.h"
#include "ui/dialogs/CustomConfigurationDialog.h"
#include "ui/dialogs/DeviceInfoDialog.h"
#include "ui/dialogs/EqImportPreview.h"
#include "ui/dialogs/ExitConfirmDialog.h"
#include "ui/dialogs/InputSelectDialog.h"
#include "ui/dialogs/PanelLockDialog.h"
#include "ui/dialogs/ProgramListDialog.h"
#include "ui/dialogs/RestoreProgramDialog.h"
#include "ui/main/GraphMenu.h"
#include "ui/main/LinkStatusDisplay.h"
#include "ui/main/MainMenus.h"
#include "ui/main/MainWindow.h"
#include "ui/panels/ActionScrollBar.h"
#include "ui/panels/BandEditor.h"
#include "ui/panels/BandScrollBar.h"
#include "ui/panels/InputPeqPanel.h"
#include "ui/panels/InputSwitches.h"
#include "ui/panels/OutputPeqPanel.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

namespace {

using Kind = EditorPanel::Kind;
using Field = EqualiserBands::Field;

constexpr int DeviceNumber = 1;
constexpr int DeviceProgram = 9;
// Upper bound of every wait: far above what the paced line needs, so a busy
// machine makes the test slower, never wrong.
constexpr int LongWaitMs = 30000;

void click(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

} // namespace

// The program as an installer uses it, from connecting to leaving: the real
// main window on the real serial adapter and real waits, with the virtual
// device on a pseudo-terminal at the pace of a 19200 baud line. Every step
// goes through the controls with mouse and keys; the window's questions are
// answered by clicking the real dialogs. Along the way the device must hold
// what the window shows, and at the end it must never have refused a frame.
class TestEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void aWholeSession();

private:
    void connectThroughTheDeviceList(bool download);
    void disconnectThroughTheDeviceList();
    template <typename T = QWidget> T *control(Kind kind, const QString &name) const;
    void chooseFromMenu(int buttonId, int item);
    void expectDeviceHoldsTheImage();

    void editEveryPage();
    void linkChannels();
    void selectInputs();
    void lockThePanel();
    void storeTheProgram();
    void listAndRecall();
    void rewriteTheDeviceText();
    void importFromTheGraphMenu();
    void saveAFile();
    void applyACustomConfiguration();
    void exitWithBye();

    DeviceWindowRig m_rig{DeviceNumber};
};

void TestEndToEnd::initTestCase()
{
    m_rig.setUp();
    if (QTest::currentTestFailed())
        return;

    // The device runs a program of its own, unlike the program's start-up
    // image, so the first upload shows.
    DeviceState device = DeviceState::factory();
    device.current.setProgramId(DeviceProgram);
    device.current.setOutGain(4, 170);
    device.current.setLpFreqIndex(5, 90);
    m_rig.start(device, {.pacing = true});
}

void TestEndToEnd::cleanupTestCase()
{
    m_rig.stop();
}

// The Connect dialog from the device list: the transfer direction, COM1,
// "Connect".
void TestEndToEnd::connectThroughTheDeviceList(bool download)
{
    m_rig.connectThroughTheDeviceList([download](QDialog &dialog) {
        auto *connect = qobject_cast<ConnectDialog *>(&dialog);
        if (!connect)
            return int(QDialog::Rejected);
        connect->show();
        click(download ? connect->downloadButton() : connect->uploadButton());
        OwnerDrawListBox *ports = connect->portList();
        QTest::mouseClick(ports->viewport(), Qt::LeftButton, {}, ports->visualItemRect(ports->item(0)).center());
        QTest::mouseClick(connect->connectButton(), Qt::LeftButton);
        return connect->result();
    });
    if (QTest::currentTestFailed())
        return;
    // After a download the upload that follows goes without a word.
    QCOMPARE(m_rig.window().commandStatusText(), QLatin1String(download ? LinkText::DownloadOver : LinkText::UploadOk));
    QVERIFY(m_rig.window().meterTimer().isActive());
}

void TestEndToEnd::disconnectThroughTheDeviceList()
{
    m_rig.disconnectThroughTheDeviceList();
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(m_rig.window().commandStatusText(), QStringLiteral("Disconnectted Successful...!"));
}

// Control ids repeat from panel to panel: each is looked up in its own.
template <typename T> T *TestEndToEnd::control(Kind kind, const QString &name) const
{
    T *found = m_rig.window().panel(kind)->findChild<T *>(name);
    if (!found)
        qWarning("no %s", qPrintable(name));
    return found;
}

// Clicks a command button and, once its popup menu is up, the item; returns
// once the dialog of the command has been answered.
void TestEndToEnd::chooseFromMenu(int buttonId, int item)
{
    bool chosen = false;
    QTimer watch;
    watch.setInterval(5);
    connect(&watch, &QTimer::timeout, this, [&] {
        CBmpMenu *menu = m_rig.window().menus().openMenu();
        if (!menu || !menu->isOpen())
            return;
        watch.stop();
        chosen = true;
        QTest::mouseClick(menu->popupWidget(), Qt::LeftButton, {}, menu->itemRect(item).center());
    });
    watch.start();
    const qsizetype dialogs = m_rig.prompts().dialogTitles.size();
    click(m_rig.window().button(buttonId));
    QVERIFY2(QTest::qWaitFor([&] { return chosen; }, LongWaitMs), "the menu never opened");
    // The command runs once the menu has closed; its dialog has been
    // answered when the window is back.
    QVERIFY2(QTest::qWaitFor([&] { return m_rig.prompts().dialogTitles.size() > dialogs; }, LongWaitMs),
             "the menu command opened no dialog");
}

// The device applied every change the window made: field by field, the
// device's program is the window's image.
void TestEndToEnd::expectDeviceHoldsTheImage()
{
    QTRY_COMPARE_WITH_TIMEOUT(fieldDifferences(m_rig.host().state().current, m_rig.image), QStringList(), LongWaitMs);
    QCOMPARE(m_rig.window().commandStatusText(), QLatin1String(LinkText::ResponseOk));
    QVERIFY(m_rig.window().session().linkIdle);
}

// One edit on each page, with the mouse or the keys.
void TestEndToEnd::editEveryPage()
{
    const ProgramImage before = m_rig.image;

    // Crossover of output A (the page at start): the high-pass type.
    auto *hpType = control<QComboBox>(Kind::Crossover, QStringLiteral("combo1228"));
    hpType->setFocus();
    QTest::keyClick(hpType, Qt::Key_Down);
    QCOMPARE(m_rig.image.hpType(0), before.hpType(0) + 1);
    expectDeviceHoldsTheImage();

    // Output C equaliser: band 2 a notch, chosen from its type list.
    m_rig.openPage(1021);
    auto *outPeq = qobject_cast<OutputPeqPanel *>(m_rig.window().panel(Kind::OutputPeq));
    QVERIFY(outPeq && outPeq->isVisible());
    BandEditor &outBands = outPeq->editor();
    click(outBands.idleSelector(1));
    outBands.typeList()->setFocus();
    QTest::keyClick(outBands.typeList(), Qt::Key_End);
    QCOMPARE(m_rig.image.outputBand(2, 1).type, quint8(5));
    expectDeviceHoldsTheImage();

    // Output B gain: one step up on its track bar.
    m_rig.openPage(1041);
    auto *outLevel = control<HandCursorSlider>(Kind::Gain, QStringLiteral("slider1099"));
    QVERIFY(outLevel->isVisible());
    outLevel->setFocus();
    QTest::keyClick(outLevel, Qt::Key_Up);
    QCOMPARE(m_rig.image.outGain(1), before.outGain(1) + 1);
    expectDeviceHoldsTheImage();

    // Output C delay: one step up on its scroll bar.
    m_rig.openPage(1033);
    PanelInput::clickArrow(control<ActionScrollBar>(Kind::OutputDelay, QStringLiteral("scroll1180")), true);
    QCOMPARE(m_rig.image.delaySteps(2), before.delaySteps(2) + 1);
    expectDeviceHoldsTheImage();

    // Output D limiter: an entry of the list.
    m_rig.openPage(1028);
    auto *limiter = control<OwnerDrawListBox>(Kind::Limiter, QStringLiteral("list1250"));
    QVERIFY(limiter->isVisible());
    limiter->scrollToItem(limiter->item(12));
    QTest::mouseClick(limiter->viewport(), Qt::LeftButton, {}, limiter->visualItemRect(limiter->item(12)).center());
    QCOMPARE(m_rig.image.limiterIndex(3), 12);
    expectDeviceHoldsTheImage();

    // IN-1 equaliser: band 1 peaking, then its frequency three steps up.
    m_rig.openPage(1101);
    auto *inPeq = qobject_cast<InputPeqPanel *>(m_rig.window().panel(Kind::InputPeq));
    QVERIFY(inPeq && inPeq->isVisible());
    BandEditor &inBands = inPeq->editor();
    click(inBands.idleSelector(0));
    inBands.typeList()->setFocus();
    QTest::keyClick(inBands.typeList(), Qt::Key_Down);
    BandScrollBar *frequency = inBands.bar(Field::Frequency);
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(frequency, Qt::LeftButton, {}, frequency->partRect(QStyle::SC_ScrollBarAddLine).center());
    QCOMPARE(m_rig.image.inputBand(0, 0).type, quint8(1));
    QVERIFY(m_rig.image.inputBand(0, 0).freqIndex != before.inputBand(0, 0).freqIndex);
    expectDeviceHoldsTheImage();

    // IN-2 gain: one step down.
    m_rig.openPage(1109);
    auto *inLevel = control<HandCursorSlider>(Kind::Gain, QStringLiteral("slider1100"));
    QVERIFY(inLevel->isVisible());
    inLevel->setFocus();
    QTest::keyClick(inLevel, Qt::Key_Down);
    QCOMPARE(m_rig.image.inGain(1), before.inGain(1) - 1);
    expectDeviceHoldsTheImage();

    // IN-1 master delay, typed.
    m_rig.openPage(1103);
    auto *masterDelay = control<FilteredEdit>(Kind::MasterDelay, QStringLiteral("edit1230"));
    QVERIFY(masterDelay->isVisible());
    PanelInput::typeInto(masterDelay, QStringLiteral("100"));
    QCOMPARE(m_rig.image.masterDelay(0), 6445u);
    expectDeviceHoldsTheImage();

    // And output F muted from its cell.
    m_rig.openPage(1051);
    QCOMPARE(m_rig.image.outputOn(5), 0);
    expectDeviceHoldsTheImage();
}

// Channel Link Setting from a status letter: output C into the first group.
void TestEndToEnd::linkChannels()
{
    HandCursorPicture *letter = nullptr;
    for (int k = 0; k < 6 && !letter; ++k)
        if (m_rig.window().linkStatus().letter(k, false)->isVisible())
            letter = m_rig.window().linkStatus().letter(k, false);
    QVERIFY(letter);
    const int masks = m_rig.log().received("(01$054040016040004002");
    m_rig.prompts().onDialog = [](QDialog &dialog) {
        auto *link = qobject_cast<ChannelLinkDialog *>(&dialog);
        if (!link)
            return int(QDialog::Rejected);
        link->show();
        click(link->cell(2, 0));
        QTest::mouseClick(link->okButton(), Qt::LeftButton);
        return link->result();
    };
    click(letter);
    m_rig.prompts().onDialog = nullptr;
    QCOMPARE(m_rig.log().received("(01$054040016040004002"), masks + 1);
    QCOMPARE(m_rig.image.linkMask(2), 40);
    expectDeviceHoldsTheImage();
}

// Input Select: mode 2, then OK.
void TestEndToEnd::selectInputs()
{
    m_rig.prompts().onDialog = [](QDialog &dialog) {
        auto *select = qobject_cast<InputSelectDialog *>(&dialog);
        if (!select)
            return int(QDialog::Rejected);
        select->show();
        QTest::mouseClick(select->modeButton(2), Qt::LeftButton);
        QTest::mouseClick(select->okButton(), Qt::LeftButton);
        return select->result();
    };
    click(m_rig.window().button(1255));
    m_rig.prompts().onDialog = nullptr;
    QCOMPARE(m_rig.image.inputSelectMode(), 2);
    expectDeviceHoldsTheImage();
}

// "Device" > "Panel Lock": the device's front panel locked.
void TestEndToEnd::lockThePanel()
{
    int startedWith = -2;
    m_rig.prompts().onDialog = [&startedWith](QDialog &dialog) {
        auto *lock = qobject_cast<PanelLockDialog *>(&dialog);
        if (!lock)
            return int(QDialog::Rejected);
        startedWith = lock->value();
        lock->show();
        QTest::mouseClick(lock->lockButton(), Qt::LeftButton);
        QTest::mouseClick(lock->okButton(), Qt::LeftButton);
        return lock->result();
    };
    chooseFromMenu(1007, 1);
    m_rig.prompts().onDialog = nullptr;
    QCOMPARE(startedWith, int(PanelLockDialog::Unlock));
    QCOMPARE(m_rig.window().commandStatusText(), QStringLiteral("Panel Locked...OK!"));
    QVERIFY(m_rig.host().state().panelLocked);
}

// "Program" > "Program Restore": the edited program stored into a new slot,
// then named.
void TestEndToEnd::storeTheProgram()
{
    m_rig.prompts().onDialog = [](QDialog &dialog) {
        auto *restore = qobject_cast<RestoreProgramDialog *>(&dialog);
        if (!restore)
            return int(QDialog::Rejected);
        restore->show();
        OwnerDrawListBox *entries = restore->slotList();
        QTest::mouseClick(entries->viewport(), Qt::LeftButton, {}, entries->visualItemRect(entries->item(0)).center());
        QTest::mouseClick(restore->restoreButton(), Qt::LeftButton);
        click(restore->editSwitch());
        restore->nameEdit()->selectAll();
        QTest::keyClicks(restore->nameEdit(), QStringLiteral("Hall E2E"));
        QTest::mouseClick(restore->confirmButton(), Qt::LeftButton);
        // "Cancel" takes clicks again a moment after a slot was chosen.
        if (!QTest::qWaitFor([restore] { return restore->cancelButton()->isEnabled(); }, LongWaitMs))
            qWarning("Cancel stayed grey");
        QTest::mouseClick(restore->cancelButton(), Qt::LeftButton);
        if (!QTest::qWaitFor([restore] { return !restore->isVisible(); }, LongWaitMs))
            qWarning("Restore Program stayed open");
        return restore->result();
    };
    chooseFromMenu(1006, 0);
    m_rig.prompts().onDialog = nullptr;
    const DeviceState device = m_rig.host().state();
    QVERIFY(device.programSlots[2].used);
    QCOMPARE(device.current.programId(), 2);
    QCOMPARE(device.programSlots[2].image.programName(), QByteArray("Hall E2E............."));
    QCOMPARE(m_rig.image.programId(), 2);
    QCOMPARE(m_rig.image.programName(), QByteArray("Hall E2E............."));
    QCOMPARE(fieldDifferences(device.programSlots[2].image, m_rig.image), QStringList());
}

// "Program" > "Program List": the whole list, then the stored program
// recalled from it.
void TestEndToEnd::listAndRecall()
{
    const ProgramImage stored = m_rig.image;
    QString listedTwo;
    m_rig.prompts().onDialog = [&](QDialog &dialog) {
        auto *list = qobject_cast<ProgramListDialog *>(&dialog);
        if (!list)
            return int(QDialog::Rejected);
        list->show();
        const bool over = QTest::qWaitFor(
            [this] {
                for (const RecordingPrompts::Message &m : m_rig.prompts().messages)
                    if (m.text == QLatin1String("Program List Over"))
                        return true;
                return false;
            },
            LongWaitMs);
        if (!over)
            return int(QDialog::Rejected);
        QTreeWidget *rows = list->list();
        QTreeWidgetItem *two = rows->topLevelItem(2);
        listedTwo = two->text(ProgramListDialog::NameColumn);
        rows->scrollToItem(two); // the list ends at the last slot
        // The row is wider than the view: its first columns.
        const QRect row = rows->visualItemRect(two);
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, QPoint(row.left() + 20, row.center().y()));
        QTest::mouseClick(list->recallButton(), Qt::LeftButton);
        QTest::keyClick(list, Qt::Key_Escape);
        return list->result();
    };
    chooseFromMenu(1006, 1);
    m_rig.prompts().onDialog = nullptr;
    QCOMPARE(listedTwo, QStringLiteral("Hall E2E............."));
    QCOMPARE(m_rig.window().commandStatusText(), QStringLiteral("Downloaded Program ok..."));
    QCOMPARE(m_rig.log().received("(01R002"), 1);
    QCOMPARE(fieldDifferences(m_rig.image, stored), QStringList());
    QCOMPARE(fieldDifferences(m_rig.host().state().current, m_rig.image), QStringList());
    // The window's own port is back, and so are the meters.
    QVERIFY(m_rig.window().link().isOpen());
    QVERIFY(m_rig.window().session().linkIdle);
    const int requests = m_rig.log().received("(01ME");
    QTRY_VERIFY_WITH_TIMEOUT(m_rig.log().received("(01ME") > requests + 2, LongWaitMs);
}

// "Device" > "Device Information": the device's text rewritten.
void TestEndToEnd::rewriteTheDeviceText()
{
    QString read;
    m_rig.prompts().onDialog = [&read](QDialog &dialog) {
        auto *info = qobject_cast<DeviceInfoDialog *>(&dialog);
        if (!info)
            return int(QDialog::Rejected);
        info->show();
        read = info->textEdit()->toPlainText();
        info->textEdit()->selectAll();
        QTest::keyClicks(info->textEdit(), QStringLiteral("Rack 2 left"));
        QTest::mouseClick(info->modifyButton(), Qt::LeftButton);
        QTest::mouseClick(info->cancelButton(), Qt::LeftButton);
        return info->result();
    };
    chooseFromMenu(1007, 0);
    m_rig.prompts().onDialog = nullptr;
    QCOMPARE(read, QString::fromLatin1(DeviceState::factoryInfo()));
    QCOMPARE(m_rig.host().state().deviceInfo, "Rack 2 left" + QByteArray(256 - 11, '.'));
    QCOMPARE(m_rig.window().commandStatusText(), QStringLiteral("Device information modified...Ok!"));
}

// "File Save": the image, byte for byte.
void TestEndToEnd::saveAFile()
{
    const QString path = m_rig.filePath(QStringLiteral("hall.kvr"));
    m_rig.prompts().savePath = path;
    click(m_rig.window().button(1003));
    QTRY_COMPARE_WITH_TIMEOUT(m_rig.window().commandStatusText(), QStringLiteral("File Saved Success...!"), LongWaitMs);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), m_rig.image.toByteArray());
}

// "Import equaliser…" from the right-click menu of the graph on the IN-1
// equaliser page: two filters snapped, stored, and sent band by band.
void TestEndToEnd::importFromTheGraphMenu()
{
    m_rig.openPage(1101);
    const QString path = m_rig.filePath(QStringLiteral("filters.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("Preamp: -3.0 dB\n"
               "Filter 1: ON LSC Fc 120 Hz Gain 4 dB\n"
               "Filter 2: ON PK Fc 2500 Hz Gain -3 dB Q 3\n");
    file.close();
    m_rig.prompts().openPath = path;
    const auto bandCommands = [this] {
        return m_rig.log().lines().filter(QRegularExpression(QStringLiteral("^<- \\(01\\$021\\d"))).size();
    };
    const qsizetype before = bandCommands();

    QWidget *graph = m_rig.window().findChild<QWidget *>(QStringLiteral("graph1259"));
    QVERIFY(graph);
    const QPoint at = graph->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, graph->mapToGlobal(at)); // a right click
    QApplication::sendEvent(graph, &event);
    QMenu *menu = m_rig.window().graphMenu().menu();
    QTRY_VERIFY(menu->isVisible());
    QAction *import = nullptr;
    for (QAction *a : menu->actions())
        if (a->text() == GraphMenu::ImportText)
            import = a;
    QVERIFY(import);
    menu->hide();
    // The preview is applied as it is shown.
    m_rig.prompts().onDialog = [](QDialog &dialog) {
        return qobject_cast<EqImportPreview *>(&dialog) ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
    import->trigger();
    m_rig.prompts().onDialog = nullptr;

    QVERIFY(!m_rig.prompts().messages.isEmpty());
    QVERIFY2(m_rig.prompts().messages.constLast().text.contains(QLatin1String("Sent to the device: ")),
             qPrintable(m_rig.prompts().messages.constLast().text));
    QVERIFY(bandCommands() >= before + 2);
    QCOMPARE(m_rig.window().commandStatusText(), QLatin1String(LinkText::ResponseOk));
    expectDeviceHoldsTheImage();
}

// "Custom Configuration" while not connected: the first ready-made program
// of the catalogue built beside the program, chosen and applied.
void TestEndToEnd::applyACustomConfiguration()
{
    QWidget *button = m_rig.window().button(1009);
    QVERIFY(button->isEnabled());
    QString chosen;
    m_rig.prompts().onDialog = [&chosen](QDialog &dialog) {
        auto *catalogue = qobject_cast<CustomConfigurationDialog *>(&dialog);
        if (!catalogue)
            return int(QDialog::Rejected);
        catalogue->show();
        QTreeWidget *list = catalogue->list();
        if (list->topLevelItemCount() == 0)
            return int(QDialog::Rejected);
        QTreeWidgetItem *row = list->topLevelItem(0);
        chosen = row->text(1);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(row).center());
        QTest::mouseClick(catalogue->applyButton(), Qt::LeftButton);
        return catalogue->result();
    };
    const ProgramImage before = m_rig.image;
    const qsizetype messages = m_rig.prompts().messages.size();
    click(button);
    QTRY_VERIFY_WITH_TIMEOUT(m_rig.prompts().messages.size() > messages, LongWaitMs);
    m_rig.prompts().onDialog = nullptr;
    QVERIFY2(!chosen.isEmpty(), "the catalogue is empty");
    QCOMPARE(m_rig.prompts().messages.size(), messages + 1);
    QCOMPARE(m_rig.prompts().messages.constLast().text, QStringLiteral("Load Success...!"));
    QVERIFY(m_rig.image.toByteArray() != before.toByteArray());
}

// Escape, and "OK" in the real Exit Confirm dialog.
void TestEndToEnd::exitWithBye()
{
    m_rig.prompts().onDialog = [](QDialog &dialog) {
        auto *confirm = qobject_cast<ExitConfirmDialog *>(&dialog);
        if (!confirm)
            return int(QDialog::Rejected);
        confirm->show();
        QTest::mouseClick(confirm->okButton(), Qt::LeftButton);
        return confirm->result();
    };
    QTest::keyClick(&m_rig.window(), Qt::Key_Escape);
    m_rig.prompts().onDialog = nullptr;
    QTRY_COMPARE_WITH_TIMEOUT(m_rig.log().received("(01bye"), 2, LongWaitMs);
    QCOMPARE(m_rig.window().commandStatusText(), QStringLiteral("Disconnect Success!"));
    QVERIFY(!m_rig.window().isVisible());
    QVERIFY(!m_rig.window().link().isOpen());
    QVERIFY(!m_rig.window().meterTimer().isActive());
}

void TestEndToEnd::aWholeSession()
{
    // Connect, the device's program uploaded into the window.
    connectThroughTheDeviceList(false);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(m_rig.log().received("(01hello"), 1);
    QCOMPARE(m_rig.log().received("(01Q000"), 1);
    QCOMPARE(m_rig.image.programId(), DeviceProgram);
    QCOMPARE(m_rig.image.outGain(4), 170);
    QCOMPARE(fieldDifferences(m_rig.host().state().current, m_rig.image), QStringList());

    const struct {
        const char *name;
        void (TestEndToEnd::*step)();
    } steps[] = {
        {"pages", &TestEndToEnd::editEveryPage},
        {"channel link", &TestEndToEnd::linkChannels},
        {"input select", &TestEndToEnd::selectInputs},
        {"panel lock", &TestEndToEnd::lockThePanel},
        {"store", &TestEndToEnd::storeTheProgram},
        {"list and recall", &TestEndToEnd::listAndRecall},
        {"device text", &TestEndToEnd::rewriteTheDeviceText},
        {"graph menu import", &TestEndToEnd::importFromTheGraphMenu},
        {"save", &TestEndToEnd::saveAFile},
    };
    for (const auto &s : steps) {
        (this->*s.step)();
        if (QTest::currentTestFailed()) {
            qWarning("failed in: %s", s.name);
            return;
        }
    }
    // No warning and no error on the way, but the import's report of what
    // it snapped.
    for (const RecordingPrompts::Message &m : m_rig.prompts().messages)
        if (m.title != GraphMenu::ImportText.chopped(1))
            QVERIFY2(m.icon != UserPrompts::Icon::Warning && m.icon != UserPrompts::Icon::Error,
                     qPrintable(m.title + QLatin1String(": ") + m.text));

    // Disconnect, load a ready-made program from the catalogue, then connect
    // again with the window's program going to the device first: the upload
    // that follows gives back exactly that program.
    const int uploads = m_rig.log().received("(01Q000");
    const int slotInUse = m_rig.image.programId(); // the device's current slot
    disconnectThroughTheDeviceList();
    QCOMPARE(m_rig.log().received("(01bye"), 1);
    applyACustomConfiguration();
    if (QTest::currentTestFailed())
        return;
    ProgramImage edited = m_rig.image;
    connectThroughTheDeviceList(true);
    if (QTest::currentTestFailed())
        return;
    int downloads = 0;
    for (const QString &line : m_rig.log().lines())
        downloads += line.startsWith(QLatin1String("<- (01P000"));
    QCOMPARE(downloads, 1);
    QCOMPARE(m_rig.log().received("(01Q000"), uploads + 1);
    // The download leaves the number of the device's current slot as it was:
    // the upload brings back that number with the catalogue's program.
    QCOMPARE(m_rig.image.programId(), slotInUse);
    edited.setProgramId(slotInUse);
    QVERIFY2(fieldDifferences(m_rig.image, edited).isEmpty(),
             qPrintable(fieldDifferences(m_rig.image, edited).join(QLatin1Char('\n'))));
    QCOMPARE(m_rig.image.toByteArray(), edited.toByteArray());
    QCOMPARE(fieldDifferences(m_rig.host().state().current, m_rig.image), QStringList());

    exitWithBye();
    if (QTest::currentTestFailed())
        return;

    // Not one frame the device could not take.
    const qint64 refused = m_rig.host().withDevice([](VirtualDevice &d) { return d.refusedCount(); });
    QVERIFY2(refused == 0, qPrintable(m_rig.log().lines().filter(QLatin1String("!! ")).join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
