#include "MemoryRig.h"

#include "link/LinkTexts.h"
#include "link/ProgramMemoryTexts.h"
#include "ui/controls/WindowTranslucency.h"
#include "ui/dialogs/DeleteProgramDialog.h"
#include "ui/dialogs/ProgramListDialog.h"
#include "ui/dialogs/SlotFlagDialog.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

namespace {

using Prompt = DialogPrompts::Icon;

// A device with programs in slots 005 (stage), 006 (protected) and 009
// (locked); the current program is slot 006.
struct ListRig : MemoryRig {
    ListRig()
    {
        storeOnDevice(5, "Stage");
        storeOnDevice(6, "Hall");
        setOnDevice(6, ImageOffset::writeProtect, 1);
        storeOnDevice(9, "Foyer");
        setOnDevice(9, ImageOffset::recallLock, 1);
        setDeviceCurrent(6);
    }

    std::unique_ptr<ProgramListDialog> open()
    {
        auto dialog = std::make_unique<ProgramListDialog>(context);
        current = dialog.get();
        return dialog;
    }

    void pump(int ms)
    {
        MemoryRig::pump(ms, [this] { current->tick(); });
    }

    void listToTheEnd()
    {
        for (int i = 0; i < 400 && current->listing().isRunning(); ++i)
            pump(50);
    }

    void select(int slot)
    {
        QTreeWidget *list = current->list();
        list->setCurrentItem(list->topLevelItem(slot));
    }

    QStringList row(int slot) const
    {
        QStringList out;
        const QTreeWidgetItem *item = current->list()->topLevelItem(slot);
        for (int c = 0; item && c < ProgramListDialog::ColumnCount; ++c)
            out << item->text(c);
        return out;
    }

    // Recall, Protection, Recall Lock, Delete: which are enabled ("RPLD" or "-").
    QString actions() const
    {
        QString out;
        out += current->recallButton()->isEnabled() ? QLatin1Char('R') : QLatin1Char('-');
        out += current->protectionButton()->isEnabled() ? QLatin1Char('P') : QLatin1Char('-');
        out += current->recallLockButton()->isEnabled() ? QLatin1Char('L') : QLatin1Char('-');
        out += current->deleteButton()->isEnabled() ? QLatin1Char('D') : QLatin1Char('-');
        return out;
    }

    // The small dialog is answered with the radio button `index` and OK.
    void answerFlagDialog(int index, bool ok = true)
    {
        prompts.onDialog = [index, ok, this](QDialog &d) {
            auto *flags = qobject_cast<SlotFlagDialog *>(&d);
            if (!flags)
                return int(QDialog::Rejected);
            preselected = flags->choice();
            (index == 1 ? flags->secondButton() : flags->firstButton())->setChecked(true);
            return int(ok ? QDialog::Accepted : QDialog::Rejected);
        };
    }

    ProgramListDialog *current = nullptr;
    int preselected = -1;
};

QString frameCount(const QList<QByteArray> &writes, const QByteArray &start)
{
    int n = 0;
    for (const QByteArray &w : writes)
        n += w.startsWith(start) ? 1 : 0;
    return QString::number(n);
}

} // namespace

class TestProgramListDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void opensItsOwnPortInPlaceOfTheMainWindows()
    {
        ListRig rig;
        {
            auto dialog = rig.open();
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Program List"));
            QVERIFY(!rig.main.isOpen());
            QVERIFY(rig.own && rig.own->isOpen());
            QCOMPARE(rig.own->portName(), QStringLiteral("/dev/fake0"));
            QCOMPARE(rig.own->readLength(), 0);
            QCOMPARE(rig.ownWrites, QList<QByteArray>{"(07I000"});
            QVERIFY(!rig.session.linkIdle);
            QVERIFY(dialog->listTimer().isActive());
            QCOMPARE(dialog->listTimer().interval(), 50);
            QCOMPARE(qRound(dialog->windowOpacity() * 255), WindowTranslucency::alphaForPercent(90));
            QVERIFY(dialog->stopButton()->isEnabled());
            QVERIFY(!dialog->refreshButton()->isEnabled());
            QCOMPARE(rig.actions(), QStringLiteral("----"));
        }
        QVERIFY(rig.own == nullptr);
        QVERIFY(rig.main.isOpen());
        QCOMPARE(rig.main.openCount(), 2);
        QVERIFY(rig.session.linkIdle);
    }

    void listsEverySlot()
    {
        ListRig rig;
        auto dialog = rig.open();
        rig.listToTheEnd();
        QCOMPARE(dialog->list()->topLevelItemCount(), 51);
        QCOMPARE(rig.row(0), (QStringList{"000", "", "", "", "System Reserved", ""}));
        QCOMPARE(rig.row(1).mid(0, 5), (QStringList{"001", "Y", "N", "Y", "Factory Program......"}));
        QCOMPARE(rig.row(2), (QStringList{"002", "", "", "", "Not Used", ""}));
        QCOMPARE(rig.row(5).mid(0, 5), (QStringList{"005", "Y", "N", "N", "Stage................"}));
        QCOMPARE(rig.row(6).mid(1, 3), (QStringList{"Y", "N", "Y"}));
        QCOMPARE(rig.row(9).mid(1, 3), (QStringList{"Y", "Y", "N"}));
        QCOMPARE(rig.row(50).value(4), QStringLiteral("Not Used"));
        QCOMPARE(rig.row(5).value(5).size(), 256);
        QVERIFY(rig.slotStatus[6].isProtected);
        QVERIFY(rig.slotStatus[9].recallLocked);

        QCOMPARE(rig.prompts.texts(), QStringList{"OK: Program List Over"});
        QCOMPARE(rig.prompts.messages.constFirst().icon, Prompt::NoIcon);
        QCOMPARE(rig.observer.tones, QList<LinkObserver::Tone>{LinkObserver::Tone::Success});
        QVERIFY(!dialog->listTimer().isActive());
        QVERIFY(!dialog->stopButton()->isEnabled());
        QVERIFY(dialog->refreshButton()->isEnabled());
        QCOMPARE(rig.ownWrites.size(), 51);
    }

    void enablingRules_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("actions");
        QTest::newRow("000, empty: System Reserved") << 0 << "----";
        QTest::newRow("001 can only be recalled") << 1 << "R---";
        QTest::newRow("unused slot") << 2 << "----";
        QTest::newRow("stored slot") << 5 << "RPLD";
        QTest::newRow("protected and current") << 6 << "RPL-";
        QTest::newRow("locked slot is still recalled") << 9 << "RPLD";
    }

    void enablingRules()
    {
        QFETCH(int, slot);
        QFETCH(QString, actions);
        ListRig rig;
        auto dialog = rig.open();
        rig.listToTheEnd();
        rig.select(slot);
        QCOMPARE(dialog->selectedSlot(), slot);
        QCOMPARE(rig.actions(), actions);
    }

    void currentProgramKeepsDeleteOffWhenUnprotected()
    {
        ListRig rig;
        rig.setDeviceCurrent(5);
        auto dialog = rig.open();
        rig.listToTheEnd();
        rig.select(5);
        QCOMPARE(rig.actions(), QStringLiteral("RPL-"));
    }

    void selectingWhileListingEnablesNothing()
    {
        ListRig rig;
        auto dialog = rig.open();
        while (dialog->listing().nextSlot() < 8)
            rig.pump(5);
        rig.select(5);
        QCOMPARE(dialog->selectedSlot(), 5);
        QCOMPARE(rig.actions(), QStringLiteral("----"));
        rig.select(1);
        QCOMPARE(rig.actions(), QStringLiteral("----"));
    }

    void stopAtTenThenRefreshStartsAtZero()
    {
        ListRig rig;
        auto dialog = rig.open();
        while (dialog->listing().nextSlot() < 10)
            rig.pump(5);
        QTest::mouseClick(dialog->stopButton(), Qt::LeftButton);
        QVERIFY(!dialog->listTimer().isActive());
        QVERIFY(!dialog->stopButton()->isEnabled());
        QVERIFY(dialog->refreshButton()->isEnabled());
        rig.pump(500);
        QCOMPARE(dialog->list()->topLevelItemCount(), 10);
        QVERIFY(rig.prompts.messages.isEmpty());
        rig.select(5);
        QCOMPARE(rig.actions(), QStringLiteral("RPLD"));

        rig.ownWrites.clear();
        QTest::mouseClick(dialog->refreshButton(), Qt::LeftButton);
        QCOMPARE(rig.ownWrites, QList<QByteArray>{"(07I000"});
        QCOMPARE(dialog->list()->topLevelItemCount(), 0);
        QCOMPARE(rig.actions(), QStringLiteral("----"));
        QVERIFY(dialog->stopButton()->isEnabled());
        QVERIFY(!dialog->refreshButton()->isEnabled());
        QVERIFY(dialog->listTimer().isActive());
        rig.listToTheEnd();
        QCOMPARE(dialog->list()->topLevelItemCount(), 51);
    }

    void silentDeviceEndsWithTransferFailed()
    {
        ListRig rig;
        rig.silenceDevice(true);
        auto dialog = rig.open();
        rig.pump(501 * 50);
        QCOMPARE(rig.prompts.texts(), QStringList{"Program List: Transfer Failed!"});
        QCOMPARE(rig.observer.tones, QList<LinkObserver::Tone>{LinkObserver::Tone::Failure});
        QCOMPARE(frameCount(rig.ownWrites, "(07I000"), QStringLiteral("301"));
        QVERIFY(!dialog->listTimer().isActive());
        QVERIFY(dialog->refreshButton()->isEnabled());
        QVERIFY(!dialog->stopButton()->isEnabled());
        QCOMPARE(rig.actions(), QStringLiteral("----"));
    }

    void portThatCannotBeOpenedListsNothing()
    {
        ListRig rig;
        rig.ownOpens = false;
        auto dialog = rig.open();
        rig.pump(1000);
        QVERIFY(rig.ownWrites.isEmpty());
        QVERIFY(!dialog->listTimer().isActive());
        QCOMPARE(dialog->list()->topLevelItemCount(), 0);
    }

    void recallMakesTheSlotCurrent()
    {
        ListRig rig;
        auto dialog = rig.open();
        rig.listToTheEnd();
        rig.select(5);
        QTest::mouseClick(dialog->recallButton(), Qt::LeftButton);
        QCOMPARE(rig.deviceState().current.programId(), 5);
        QCOMPARE(rig.image.programId(), 5);
        QCOMPARE(rig.image.programName(), QByteArray("Stage................"));
        QCOMPARE(rig.observer.replacements, QList<ProgramReplacement>{ProgramReplacement::Recall});
        QCOMPARE(rig.observer.messages,
                 (QStringList{MemoryText::RecallSuccess, MemoryText::RecallDownloading, MemoryText::RecallDone}));
        QCOMPARE(rig.observer.lines.constLast(), connectionStatusLine("07", QStringLiteral("05"), 0, true));
        QCOMPARE(rig.own->readLength(), 0);
        // Now the current program: "Delete" is off.
        QCOMPARE(rig.actions(), QStringLiteral("RPL-"));
        QVERIFY(!rig.main.isOpen()); // the main window's port waits for the dialog to close
    }

    void protectAndRelease()
    {
        ListRig rig;
        auto dialog = rig.open();
        rig.listToTheEnd();
        rig.select(5);
        rig.answerFlagDialog(1);
        rig.ownWrites.clear();
        QTest::mouseClick(dialog->protectionButton(), Qt::LeftButton);
        QCOMPARE(rig.prompts.dialogTitles, QStringList{"Protection"});
        QCOMPARE(rig.preselected, 0);
        QCOMPARE(rig.ownWrites, QList<QByteArray>{"(07W005D"});
        QVERIFY(rig.deviceState().programSlots[5].isProtected());
        QCOMPARE(rig.row(5).value(3), QStringLiteral("Y"));
        QVERIFY(rig.slotStatus[5].isProtected);
        QCOMPARE(rig.prompts.texts().constLast(), QStringLiteral("Ok: status Modify Success!"));
        QCOMPARE(rig.actions(), QStringLiteral("RPL-"));

        // Protect again: preselected, unchanged, nothing sent.
        rig.ownWrites.clear();
        QTest::mouseClick(dialog->protectionButton(), Qt::LeftButton);
        QCOMPARE(rig.preselected, 1);
        QVERIFY(rig.ownWrites.isEmpty());

        // Release: "Delete" comes back (slot 5 is not the current program).
        rig.answerFlagDialog(0);
        QTest::mouseClick(dialog->protectionButton(), Qt::LeftButton);
        QCOMPARE(rig.ownWrites, QList<QByteArray>{"(07W005E"});
        QVERIFY(!rig.deviceState().programSlots[5].isProtected());
        QCOMPARE(rig.row(5).value(3), QStringLiteral("N"));
        QCOMPARE(rig.actions(), QStringLiteral("RPLD"));
    }

    void cancelledQuestionsSendNothing()
    {
        ListRig rig;
        auto dialog = rig.open();
        rig.listToTheEnd();
        rig.select(5);
        rig.ownWrites.clear();
        rig.answerFlagDialog(1, false);
        QTest::mouseClick(dialog->protectionButton(), Qt::LeftButton);
        QTest::mouseClick(dialog->recallLockButton(), Qt::LeftButton);
        rig.prompts.onDialog = [](QDialog &) { return int(QDialog::Rejected); };
        QTest::mouseClick(dialog->deleteButton(), Qt::LeftButton);
        QCOMPARE(rig.prompts.dialogTitles, (QStringList{"Protection", "Recall Lock", "Delete Program"}));
        QVERIFY(rig.ownWrites.isEmpty());
        QCOMPARE(rig.row(5).value(3), QStringLiteral("N"));
    }

    void lockAndUnlock()
    {
        ListRig rig;
        auto dialog = rig.open();
        rig.listToTheEnd();
        rig.select(9);
        rig.answerFlagDialog(0);
        rig.ownWrites.clear();
        QTest::mouseClick(dialog->recallLockButton(), Qt::LeftButton);
        QCOMPARE(rig.preselected, 1);
        QCOMPARE(rig.ownWrites, QList<QByteArray>{"(07L009E"});
        QVERIFY(!rig.deviceState().programSlots[9].isRecallLocked());
        QCOMPARE(rig.row(9).value(2), QStringLiteral("N"));
        QVERIFY(!rig.slotStatus[9].recallLocked);
        rig.answerFlagDialog(1);
        QTest::mouseClick(dialog->recallLockButton(), Qt::LeftButton);
        QVERIFY(rig.deviceState().programSlots[9].isRecallLocked());
        QCOMPARE(rig.row(9).value(2), QStringLiteral("Y"));
    }

    void deleteEmptiesTheRow()
    {
        ListRig rig;
        auto dialog = rig.open();
        rig.listToTheEnd();
        rig.select(5);
        rig.prompts.onDialog = [](QDialog &d) {
            return int(qobject_cast<DeleteProgramDialog *>(&d) ? QDialog::Accepted : QDialog::Rejected);
        };
        rig.ownWrites.clear();
        QTest::mouseClick(dialog->deleteButton(), Qt::LeftButton);
        QCOMPARE(rig.ownWrites, QList<QByteArray>{"(07G005"});
        QVERIFY(!rig.deviceState().programSlots[5].used);
        QCOMPARE(rig.row(5), (QStringList{"005", "", "", "", "Not Used", ""}));
        QCOMPARE(rig.prompts.texts().constLast(), QStringLiteral("Ok: Delete Success!"));
        QCOMPARE(rig.actions(), QStringLiteral("----"));
    }

    void silenceAfterAChangeAsksForARefresh()
    {
        ListRig rig;
        auto dialog = rig.open();
        rig.listToTheEnd();
        rig.select(5);
        rig.silenceDevice(true);
        rig.answerFlagDialog(1);
        const qint64 before = rig.waiter.now();
        QTest::mouseClick(dialog->protectionButton(), Qt::LeftButton);
        QCOMPARE(rig.waiter.now() - before, 16 * 200);
        QCOMPARE(rig.prompts.messages.constLast().icon, Prompt::Warning);
        QCOMPARE(rig.prompts.texts().constLast(), QStringLiteral("Warnning: Recheck By Refresh List!"));
        QCOMPARE(rig.row(5).value(3), QStringLiteral("N"));
        QVERIFY(!rig.slotStatus[5].isProtected);

        rig.prompts.onDialog = [](QDialog &) { return int(QDialog::Accepted); };
        QTest::mouseClick(dialog->deleteButton(), Qt::LeftButton);
        QCOMPARE(rig.prompts.texts().constLast(), QStringLiteral("Warnning: Recheck By Refresh List!"));
        QCOMPARE(rig.row(5).value(4), QStringLiteral("Stage................"));
    }

    // The device hangs up as slot 010 is asked for: the session ends as a
    // loss on the main window's port ends it, once, and the dialog keeps
    // the rows it has but offers nothing more. The main window's port is
    // not opened again onto the dead line.
    void deviceVanishingMidListEndsTheSession()
    {
        ListRig rig;
        rig.hangUpOn("I010");
        {
            auto dialog = rig.open();
            rig.listToTheEnd();
            QVERIFY(!dialog->listTimer().isActive());
            QCOMPARE(dialog->list()->topLevelItemCount(), 10);
            QVERIFY(!rig.own->isOpen());
            rig.pump(30000); // no "Transfer Failed!" comes later
            QVERIFY(rig.prompts.messages.isEmpty());
            QCOMPARE(rig.observer.messages, QStringList{LinkText::PortLost});
            QCOMPARE(rig.observer.tones, QList<LinkObserver::Tone>{LinkObserver::Tone::Failure});
            QCOMPARE(rig.observer.connectedChanges, QList<bool>{false});
            QCOMPARE(rig.observer.lines, QStringList{connectionStatusLine("07", QStringLiteral("06"), 0, false)});
            QVERIFY(!rig.session.connected);
            rig.select(5);
            QCOMPARE(rig.actions(), QStringLiteral("----"));
            QVERIFY(!dialog->stopButton()->isEnabled());
            QVERIFY(!dialog->refreshButton()->isEnabled());
        }
        QVERIFY(!rig.main.isOpen());
        QCOMPARE(rig.main.openCount(), 1);
    }

    // The same for the actions on a listed slot: no "Recheck By Refresh
    // List!", no second failure tone, no retries on the dead line.
    void deviceVanishingInAnActionEndsTheSession_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<int>("button");
        QTest::newRow("recall") << QByteArray("R005") << 0;
        QTest::newRow("recall's upload") << QByteArray("Q000") << 0;
        QTest::newRow("protection") << QByteArray("W005") << 1;
        QTest::newRow("recall lock") << QByteArray("L005") << 2;
        QTest::newRow("delete") << QByteArray("G005") << 3;
    }

    void deviceVanishingInAnActionEndsTheSession()
    {
        QFETCH(QByteArray, command);
        QFETCH(int, button);
        ListRig rig;
        auto dialog = rig.open();
        rig.listToTheEnd();
        rig.select(5);
        rig.hangUpOn(command);
        rig.answerFlagDialog(1);
        if (button == 3)
            rig.prompts.onDialog = [](QDialog &) { return int(QDialog::Accepted); };
        rig.prompts.messages.clear();
        rig.observer.messages.clear();
        rig.observer.tones.clear();
        rig.ownWrites.clear();
        QPushButton *buttons[]
            = {dialog->recallButton(), dialog->protectionButton(), dialog->recallLockButton(), dialog->deleteButton()};
        QTest::mouseClick(buttons[button], Qt::LeftButton);

        QVERIFY(rig.ownWrites.constLast().mid(3).startsWith(command));
        QCOMPARE(rig.ownWrites.count(rig.ownWrites.constLast()), 1);
        QVERIFY(rig.prompts.messages.isEmpty());
        QCOMPARE(rig.observer.messages.constLast(), QString::fromLatin1(LinkText::PortLost));
        QCOMPARE(rig.observer.tones, QList<LinkObserver::Tone>{LinkObserver::Tone::Failure});
        QCOMPARE(rig.observer.connectedChanges, QList<bool>{false});
        QVERIFY(!rig.session.connected);
        QCOMPARE(rig.actions(), QStringLiteral("----"));
        dialog.reset();
        QVERIFY(!rig.main.isOpen());
    }

    // The main window's port cannot be opened again when the dialog goes:
    // the operator is told, and the session ends.
    void mainPortThatCannotReopenEndsTheSession()
    {
        ListRig rig;
        {
            auto dialog = rig.open();
            rig.main.setOpenSucceeds(false);
        }
        QVERIFY(!rig.main.isOpen());
        QCOMPARE(rig.observer.messages, QStringList{LinkText::PortLost});
        QCOMPARE(rig.observer.connectedChanges, QList<bool>{false});
        QVERIFY(!rig.session.connected);
    }

    void enterAndEscapeClose_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("result");
        QTest::newRow("Enter") << int(Qt::Key_Return) << int(QDialog::Accepted);
        QTest::newRow("Escape") << int(Qt::Key_Escape) << int(QDialog::Rejected);
    }

    void enterAndEscapeClose()
    {
        QFETCH(int, key);
        QFETCH(int, result);
        ListRig rig;
        auto dialog = rig.open();
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        dialog->stopButton()->setFocus();
        QTest::keyClick(dialog->stopButton(), Qt::Key(key));
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->result(), result);
        QVERIFY(!dialog->listTimer().isActive());
        QVERIFY(dialog->listing().isRunning()); // "Stop List" was not pressed
    }
};

QTEST_MAIN(TestProgramListDialog)
#include "tst_programlistdialog.moc"
