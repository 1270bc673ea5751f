/*
 * Drives the program memory dialogs with simulated clicks and keys, and after a step compares the
 * device's state, the session's image and the dialog's own widgets. The rig connects first, and
 * its context then passes the link, image and prompts to each dialog. Clicks are checked without
 * waiting, so an exchange has to finish inside the click handler; only the program list fills in
 * the background and is waited for through the recorded prompts. Dialogs sit in their own blocks
 * because the list holds the port for as long as it lives, and closing the block gives the port
 * back to the session.
 */
#include "EventRecorder.h"
#include "RecordingPrompts.h"
#include "SessionRig.h"
#include "WatchedLink.h"

#include "SimulatorHost.h"

#include "link/DeviceController.h"
#include "link/DeviceSession.h"
#include "link/Waiter.h"
#include "model/ProgramImage.h"
#include "ui/controls/FilteredEdit.h"
#include "ui/controls/FilteredTextEdit.h"
#include "ui/controls/HandCursorPicture.h"
#include "ui/controls/OwnerDrawListBox.h"
#include "ui/dialogs/DeleteProgramDialog.h"
#include "ui/dialogs/DeviceInfoDialog.h"
#include "ui/dialogs/ProgramListDialog.h"
#include "ui/dialogs/RestoreProgramDialog.h"
#include "ui/dialogs/SlotFlagDialog.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <memory>

namespace {

// Appears as the two digits in frames such as "(07ME", so the frame texts counted below have to
// change together with it.
constexpr int DeviceNumber = 7;
// Upper bounds of the waiting loops, far above what the line needs.
constexpr int LongWaitMs = 20000;

// The session's parts against device DeviceNumber at the pace of the line,
// with what the program memory dialogs use.
struct Rig : SessionRig {
    explicit Rig(const QString &linkPath)
        : SessionRig(DeviceNumber, linkPath, true)
    { }

    // Returns a copy, so a result describes the device at the time of the call; ask again after
    // each step instead of keeping one.
    DeviceState device() const { return host.state(); }

    RecordingPrompts prompts;
    SlotStatusTable slotStatus{};
    // Has to stay below prompts and slotStatus: members are initialised in declaration order, and
    // the context is built from both.
    ProgramMemoryContext context{link, waiter, session, observer, image, prompts, slotStatus};
};

// The recorded texts pile up, so an earlier listing also makes this true; clear the messages
// before waiting for another one.
bool listed(const RecordingPrompts &prompts)
{
    return prompts.texts().contains(QStringLiteral("OK: Program List Over"));
}

void answerFlag(RecordingPrompts &prompts, int index)
{
    // Stays installed until it is replaced, so one call answers several flag dialogs in a row.
    // Index 1 ticks the second button, which the test uses to set a flag, and 0 the first, which
    // clears it. Any other kind of dialog is rejected.
    prompts.onDialog = [index](QDialog &d) {
        auto *flags = qobject_cast<SlotFlagDialog *>(&d);
        if (!flags)
            return int(QDialog::Rejected);
        (index == 1 ? flags->secondButton() : flags->firstButton())->setChecked(true);
        return int(QDialog::Accepted);
    };
}

void select(ProgramListDialog &dialog, int slot)
{
    // Row and slot number are the same, because row 0 is taken by the reserved entry: slot 2 is
    // row 2.
    dialog.list()->setCurrentItem(dialog.list()->topLevelItem(slot));
}

} // namespace

// The program memory dialogs against the virtual device over a
// pseudo-terminal, paced like a 19200 baud line: list, store into a new
// slot, rename, protect, lock, recall, delete, and the device text, with the
// device's state checked after each step.
class TestProgramMemory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void storeRenameProtectLockRecallDelete();
    void deviceTextIsReadAndWritten();

private:
    QTemporaryDir m_dir;
};

void TestProgramMemory::storeRenameProtectLockRecallDelete()
{
    Rig rig(m_dir.filePath(QStringLiteral("com-story")));
    QString error;
    QVERIFY2(rig.host.start(&error), qPrintable(error));
    QCOMPARE(rig.connect().outcome, ConnectSequence::Outcome::Connected);
    QCOMPARE(rig.image.programId(), 1);

    // List: the factory program in 001, nothing else. The main window's port
    // gives way while the list has its own, and no meter request goes out.
    {
        ProgramListDialog list(rig.context);
        QVERIFY(!rig.link.isOpen());
        // Counted once the dialog has the port; an equal count after the listing shows that the
        // meter poll stayed quiet all the while.
        const int meterRequests = rig.deviceLog.received("(07ME");
        QTRY_VERIFY_WITH_TIMEOUT(listed(rig.prompts), LongWaitMs);
        // The reserved row 0 plus slots 1 to 50.
        QCOMPARE(list.list()->topLevelItemCount(), 51);
        QCOMPARE(list.list()->topLevelItem(0)->text(4), QStringLiteral("System Reserved"));
        QCOMPARE(list.list()->topLevelItem(1)->text(4), QStringLiteral("Factory Program......"));
        QCOMPARE(list.list()->topLevelItem(2)->text(4), QStringLiteral("Not Used"));
        QCOMPARE(rig.deviceLog.received("(07ME"), meterRequests);
    }
    // The list was destroyed at the brace above, which is what reopened the session's port.
    QVERIFY(rig.link.isOpen());
    QVERIFY(rig.session.linkIdle);

    // Store into a new slot, then rename it and rewrite its information.
    {
        RestoreProgramDialog restore(rig.context);
        OwnerDrawListBox *entries = restore.slotList();
        // An index in this list is not a slot number: with the factory program in slot 1, entry 0
        // leads to slot 2, as the checks below show.
        QTest::mouseClick(entries->viewport(), Qt::LeftButton, {}, entries->visualItemRect(entries->item(0)).center());
        QTest::mouseClick(restore.restoreButton(), Qt::LeftButton);
        QCOMPARE(rig.device().current.programId(), 2);
        QVERIFY(rig.device().programSlots[2].used);
        QCOMPARE(rig.image.programId(), 2);
        QCOMPARE(restore.programNumber()->text(), QStringLiteral("02"));
        QCOMPARE(restore.selectedName()->text(), QStringLiteral("Factory Program......"));

        QTest::mouseClick(restore.editSwitch(), Qt::LeftButton);
        // Typed keys are added to what the field holds, so the old name has to go first.
        restore.nameEdit()->clear();
        QTest::keyClicks(restore.nameEdit(), QStringLiteral("Stage"));
        restore.infoEdit()->clear();
        QTest::keyClicks(restore.infoEdit(), QStringLiteral("Line array"));
        QTest::mouseClick(restore.confirmButton(), Qt::LeftButton);
        const ProgramSlot stored = rig.device().programSlots[2];
        // Names are filled up with dots to 21 characters: "Stage" is 5, so 16 dots follow.
        QCOMPARE(stored.image.programName(), QByteArray("Stage................"));
        // The information is filled up to 256 bytes: 10 typed and 246 dots.
        QCOMPARE(stored.image.programInfo(), "Line array" + QByteArray(246, '.'));
        QCOMPARE(rig.device().current.programName(), QByteArray("Stage................"));
        QCOMPARE(restore.nameEdit()->text(), QStringLiteral("Stage................"));
    }
    QCOMPARE(rig.image.programName(), QByteArray("Stage................"));

    // Protect and lock slot 002, recall the factory program, then release
    // and delete 002.
    {
        // Without this the "List Over" text of the first listing would end the wait below at once,
        // before the rows are filled.
        rig.prompts.messages.clear();
        ProgramListDialog list(rig.context);
        QTRY_VERIFY_WITH_TIMEOUT(listed(rig.prompts), LongWaitMs);
        QCOMPARE(list.list()->topLevelItem(2)->text(4), QStringLiteral("Stage................"));

        select(list, 2);
        QVERIFY(!list.deleteButton()->isEnabled()); // the current program
        answerFlag(rig.prompts, 1);
        QTest::mouseClick(list.protectionButton(), Qt::LeftButton);
        QVERIFY(rig.device().programSlots[2].isProtected());
        QCOMPARE(list.list()->topLevelItem(2)->text(3), QStringLiteral("Y"));
        // Answered by the handler installed for the protection dialog, which ticks the second
        // button here too.
        QTest::mouseClick(list.recallLockButton(), Qt::LeftButton);
        QVERIFY(rig.device().programSlots[2].isRecallLocked());
        QCOMPARE(list.list()->topLevelItem(2)->text(2), QStringLiteral("Y"));

        // Recalling slot 1 makes it the current program, so from here on only the protection keeps
        // slot 2 from being deleted.
        select(list, 1);
        QTest::mouseClick(list.recallButton(), Qt::LeftButton);
        QCOMPARE(rig.device().current.programId(), 1);
        QCOMPARE(rig.image.programId(), 1);
        QCOMPARE(rig.image.programName(), QByteArray("Factory Program......"));
        QCOMPARE(rig.observer.lastMessage(), QStringLiteral("Downloaded Program ok..."));
        QVERIFY(rig.observer.events.contains(QStringLiteral("replaced")));

        select(list, 2);
        QVERIFY(!list.deleteButton()->isEnabled()); // protected
        answerFlag(rig.prompts, 0);
        QTest::mouseClick(list.protectionButton(), Qt::LeftButton);
        QVERIFY(!rig.device().programSlots[2].isProtected());
        // Enabled without selecting the row again: releasing the protection has to refresh the
        // button by itself.
        QVERIFY(list.deleteButton()->isEnabled());
        // Replaces the flag handler, which would reject the delete confirmation and leave the slot
        // in use.
        rig.prompts.onDialog = [](QDialog &d) {
            return int(qobject_cast<DeleteProgramDialog *>(&d) ? QDialog::Accepted : QDialog::Rejected);
        };
        QTest::mouseClick(list.deleteButton(), Qt::LeftButton);
        QVERIFY(!rig.device().programSlots[2].used);
        QCOMPARE(list.list()->topLevelItem(2)->text(4), QStringLiteral("Not Used"));
        QVERIFY(rig.prompts.texts().contains(QStringLiteral("Ok: Delete Success!")));
        QVERIFY(!rig.prompts.texts().contains(QStringLiteral("Warnning: Recheck By Refresh List!")));
    }
    QVERIFY(rig.link.isOpen());

    // The session goes on: meter frames come again.
    const qsizetype readings = rig.observer.readings.size();
    // Asks for at least three new readings: with 10 before, it passes at 13. A frame or two
    // already under way when the list closed is therefore not enough.
    QTRY_VERIFY_WITH_TIMEOUT(rig.observer.readings.size() > readings + 2, LongWaitMs);
}

void TestProgramMemory::deviceTextIsReadAndWritten()
{
    Rig rig(m_dir.filePath(QStringLiteral("com-text")));
    QString error;
    QVERIFY2(rig.host.start(&error), qPrintable(error));
    QCOMPARE(rig.connect().outcome, ConnectSequence::Outcome::Connected);

    DeviceInfoDialog dialog(rig.context);
    // Read without a wait, so the constructor has to finish fetching the text before it returns.
    QCOMPARE(dialog.textEdit()->toPlainText(), QString::fromLatin1(DeviceState::factoryInfo()));
    QCOMPARE(rig.observer.lastMessage(), QStringLiteral("List device information...over!"));
    dialog.textEdit()->clear();
    QTest::keyClicks(dialog.textEdit(), QStringLiteral("Rack 2 (L)"));
    // The edit drops both parentheses as they are typed, so 10 keys leave 8 characters.
    QCOMPARE(dialog.textEdit()->toPlainText(), QStringLiteral("Rack 2 L"));
    QTest::mouseClick(dialog.modifyButton(), Qt::LeftButton);
    // The same filling to 256 bytes: 8 characters and 248 dots.
    QCOMPARE(rig.device().deviceInfo, "Rack 2 L" + QByteArray(248, '.'));
    QCOMPARE(rig.observer.lastMessage(), QStringLiteral("Device information modified...Ok!"));
    // Checked while the dialog is still open: the link has to be idle after the exchange, not just
    // after closing.
    QVERIFY(rig.session.linkIdle);
}

// The dialogs are widgets and need the application object that this macro creates.
QTEST_MAIN(TestProgramMemory)
#include "tst_programmemory.moc"
