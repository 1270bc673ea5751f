#include "MemoryRig.h"

#include "link/LinkTexts.h"
#include "link/ProgramMemoryTexts.h"
#include "ui/controls/FilteredEdit.h"
#include "ui/controls/FilteredTextEdit.h"
#include "ui/controls/HandCursorPicture.h"
#include "ui/controls/OwnerDrawListBox.h"
#include "ui/controls/WindowTranslucency.h"
#include "ui/dialogs/RestoreProgramDialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// A device whose current program is slot 004 ("Stage"); slot 007 holds
// "Hall"; slots 002 .. 011 other than those are filled, so that the next
// free slot is 012.
struct RestoreRig : MemoryRig {
    RestoreRig()
    {
        // Fills slots 4 and 7 as well, so the two named programs below must be stored after this
        // loop or they would end up as "Slot 4" and "Slot 7".
        for (int slot = 2; slot <= 11; ++slot)
            storeOnDevice(slot, "Slot " + QByteArray::number(slot));
        storeOnDevice(4, "Stage");
        storeOnDevice(7, "Hall");
        setDeviceCurrent(4);
    }

    // The list grows over the life of the rig and already holds the command sent at opening, so
    // tests note its size first and compare from there.
    QList<QByteArray> writes() const { return main.writes(); }
    // Clicks the middle of the entry's rectangle on the viewport, the widget whose coordinates
    // visualItemRect() uses. Row and slot number are the same, since row 0 is "New Program"; slot
    // must therefore be 0 to 50.
    void clickEntry(RestoreProgramDialog &dialog, int slot)
    {
        OwnerDrawListBox *list = dialog.slotList();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(slot)).center());
    }
};

} // namespace

// Qt Test runs each private slot as a test; the one ending in _data supplies the rows for the test
// of the same name.
class TestRestoreProgramDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void opensOnTheCurrentProgram()
    {
        RestoreRig rig;
        RestoreProgramDialog dialog(rig.context);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Restore Program"));
        // Opacity is a fraction from 0 to 1, so it is scaled to 255 and rounded before it is
        // compared with a whole alpha value.
        QCOMPARE(qRound(dialog.windowOpacity() * 255), WindowTranslucency::alphaForPercent(95));
        // The link counts as busy as long as the dialog exists;
        // closingPutsTheSavedTextsIntoTheImage checks that it becomes idle again.
        QVERIFY(!rig.session.linkIdle);
        // "New Program" plus slots 1 to 50.
        QCOMPARE(dialog.slotList()->count(), 51);
        QCOMPARE(dialog.slotList()->item(0)->text(), QStringLiteral("New Program"));
        QCOMPARE(dialog.slotList()->item(7)->text(), QStringLiteral("Program.........07"));
        QCOMPARE(dialog.slotList()->item(50)->text(), QStringLiteral("Program.........50"));
        QCOMPARE(dialog.slotList()->currentRow(), 4);
        QCOMPARE(dialog.programNumber()->text(), QStringLiteral("04"));
        // Names are filled with dots to 21 characters: "Stage" has 5, so 16 dots follow.
        QCOMPARE(dialog.nameEdit()->text(), QStringLiteral("Stage................"));
        QVERIFY(dialog.nameEdit()->isReadOnly());
        QVERIFY(dialog.infoEdit()->isReadOnly());
        // The dialog is never shown, so isVisible() would be false for both switches;
        // isVisibleTo() tells whether they would appear along with the dialog.
        QVERIFY(dialog.editSwitch()->isVisibleTo(&dialog));
        QVERIFY(!dialog.leaveEditSwitch()->isVisibleTo(&dialog));
        // The current program's slot is described at once.
        QCOMPARE(rig.writes(), QList<QByteArray>{"(07I004"});
        QCOMPARE(dialog.selectedName()->text(), QStringLiteral("Stage................"));
        QCOMPARE(rig.main.readLength(), 0);
        QVERIFY(dialog.restoreButton()->isDefault());
        // The doubled ampersand is how Qt button texts write a literal one; text() returns it
        // unreduced.
        QCOMPARE(dialog.confirmButton()->text(), QStringLiteral("Confirm && Restore"));
    }

    void choosingEntriesDescribesThem()
    {
        RestoreRig rig;
        RestoreProgramDialog dialog(rig.context);
        rig.clickEntry(dialog, 7);
        QCOMPARE(rig.writes().constLast(), QByteArray("(07I007"));
        QCOMPARE(dialog.selectedName()->text(), QStringLiteral("Hall................."));
        QCOMPARE(dialog.selectedInfo()->toPlainText().size(), 256);
        // Cancel is disabled right after an entry is chosen and comes back only once the event
        // loop runs. The plain check must come first, as QTRY_VERIFY processes events while it
        // waits.
        QVERIFY(!dialog.cancelButton()->isEnabled());
        QTRY_VERIFY(dialog.cancelButton()->isEnabled());

        // The rig leaves slot 20 empty, so fixed placeholder texts appear in place of a
        // description.
        rig.clickEntry(dialog, 20);
        QCOMPARE(dialog.selectedName()->text(), QStringLiteral("Not Used"));
        QCOMPARE(dialog.selectedInfo()->toPlainText(), QStringLiteral("........."));

        // "New Program" is asked for as slot 000 and yields a row of dots as its name.
        rig.clickEntry(dialog, 0);
        QCOMPARE(rig.writes().constLast(), QByteArray("(07I000"));
        QCOMPARE(dialog.selectedName()->text(), QStringLiteral("......"));
        // The current fields keep the current program.
        QCOMPARE(dialog.nameEdit()->text(), QStringLiteral("Stage................"));
    }

    void newProgramTakesTheSlotTheDeviceChose()
    {
        RestoreRig rig;
        RestoreProgramDialog dialog(rig.context);
        rig.clickEntry(dialog, 0);
        QTest::mouseClick(dialog.restoreButton(), Qt::LeftButton);
        // Searched for in the whole list because the store is not the last command: a description
        // of the slot the device chose follows it.
        QVERIFY(rig.writes().contains("(07S000"));
        QCOMPARE(rig.writes().constLast(), QByteArray("(07I012"));
        // The number 12 comes from the device's reply to the store, not from the clicked row 0;
        // list, number field and image must all move to it.
        QCOMPARE(dialog.slotList()->currentRow(), 12);
        QCOMPARE(dialog.programNumber()->text(), QStringLiteral("12"));
        QCOMPARE(rig.image.programId(), 12);
        QCOMPARE(rig.deviceState().current.programId(), 12);
        QVERIFY(rig.deviceState().programSlots[12].used);
        // The new slot receives the current program, so it carries that program's name.
        QCOMPARE(dialog.selectedName()->text(), QStringLiteral("Stage................"));
        QCOMPARE(rig.observer.messages, QStringList{MemoryText::StoreOver});
        QCOMPARE(rig.observer.lines.constLast(), connectionStatusLine("07", QStringLiteral("12"), 0, true));
        QVERIFY(dialog.isVisible() == false && dialog.result() == 0); // still open: nothing closed it
    }

    void fullDeviceWarns()
    {
        RestoreRig rig;
        // Together with slots 2 to 11 from the rig this leaves no free slot for the store to slot
        // 000.
        for (int slot = 12; slot <= 50; ++slot)
            rig.storeOnDevice(slot, "More");
        RestoreProgramDialog dialog(rig.context);
        rig.clickEntry(dialog, 0);
        QTest::mouseClick(dialog.restoreButton(), Qt::LeftButton);
        QCOMPARE(rig.prompts.texts(), QStringList{"Warnning: Space of program full...!"});
        QCOMPARE(rig.prompts.messages.constFirst().icon, DialogPrompts::Icon::Warning);
        QCOMPARE(rig.observer.failureTones(), 1);
        // A refused store leaves slot 4 current in both the image and the dialog.
        QCOMPARE(rig.image.programId(), 4);
        QCOMPARE(dialog.programNumber()->text(), QStringLiteral("04"));
    }

    void confirmWithNothingChangedSendsNothing()
    {
        RestoreRig rig;
        RestoreProgramDialog dialog(rig.context);
        rig.main.writes(); // "(07I004" so far
        // Opening has already sent a description command, so the check is for an unchanged count
        // and not for an empty list.
        const qsizetype before = rig.writes().size();
        QTest::mouseClick(dialog.editSwitch(), Qt::LeftButton);
        QVERIFY(dialog.isEditing());
        QVERIFY(!dialog.nameEdit()->isReadOnly());
        QVERIFY(dialog.leaveEditSwitch()->isVisibleTo(&dialog));
        // Taking the dots away changes nothing: they come back when the name is filled.
        dialog.nameEdit()->setText(QStringLiteral("Stage"));
        // "Stage" is filled up to the 21 characters already saved, so the comparison finds no
        // change; editing still ends.
        QTest::mouseClick(dialog.confirmButton(), Qt::LeftButton);
        QCOMPARE(rig.writes().size(), before);
        QVERIFY(!dialog.isEditing());
        QVERIFY(dialog.nameEdit()->isReadOnly());
        QVERIFY(dialog.infoEdit()->isReadOnly());
        QVERIFY(dialog.editSwitch()->isVisibleTo(&dialog));
        QVERIFY(!dialog.leaveEditSwitch()->isVisibleTo(&dialog));
    }

    void renameSendsTheNameAndStoresTheProgramBack()
    {
        RestoreRig rig;
        RestoreProgramDialog dialog(rig.context);
        rig.clickEntry(dialog, 7); // another entry is shown; the store goes to the current program's
        QTest::mouseClick(dialog.editSwitch(), Qt::LeftButton);
        // The field already holds its full 21 characters, so the old name must be selected for the
        // typed keys to replace it.
        dialog.nameEdit()->selectAll();
        QTest::keyClicks(dialog.nameEdit(), QStringLiteral("Hello"));
        QCOMPARE(dialog.nameEdit()->text(), QStringLiteral("Hello"));
        const qsizetype before = rig.writes().size();
        QTest::mouseClick(dialog.confirmButton(), Qt::LeftButton);
        const QList<QByteArray> sent = rig.writes().mid(before);
        // The order matters: the name is changed first, then the program is stored to slot 4, so
        // that the slot gets the new name, and then the slot is described again. The information
        // did not change, so no J0003 is sent.
        QCOMPARE(sent, (QList<QByteArray>{"(07J0002Hello" + QByteArray(16, '.'), "(07S004", "(07I004"}));
        QCOMPARE(rig.deviceState().programSlots[4].image.programName(), QByteArray("Hello................"));
        // The selection returns from the browsed entry 7 to the slot that was stored.
        QCOMPARE(dialog.slotList()->currentRow(), 4);
        QCOMPARE(dialog.nameEdit()->text(), QStringLiteral("Hello................"));
        QCOMPARE(dialog.savedName(), QByteArray("Hello................"));
        QVERIFY(!dialog.isEditing());
        QCOMPARE(rig.observer.messages, (QStringList{MemoryText::NameModified, MemoryText::StoreOver}));
    }

    void informationChangeSendsOnlyTheInformation()
    {
        RestoreRig rig;
        RestoreProgramDialog dialog(rig.context);
        QTest::mouseClick(dialog.editSwitch(), Qt::LeftButton);
        dialog.infoEdit()->setPlainText(QStringLiteral("Line array"));
        const qsizetype before = rig.writes().size();
        QTest::mouseClick(dialog.confirmButton(), Qt::LeftButton);
        const QList<QByteArray> sent = rig.writes().mid(before);
        // The same number of commands as for a rename; an additional name command would make it
        // four.
        QCOMPARE(sent.size(), 3);
        // Information is filled to 256 characters: 10 of text and 246 dots.
        QCOMPARE(sent[0], "(07J0003Line array" + QByteArray(246, '.'));
        QCOMPARE(rig.deviceState().programSlots[4].image.programInfo(), "Line array" + QByteArray(246, '.'));
    }

    void greenSwitchPutsTheSavedTextsBack()
    {
        RestoreRig rig;
        RestoreProgramDialog dialog(rig.context);
        const qsizetype before = rig.writes().size();
        QTest::mouseClick(dialog.editSwitch(), Qt::LeftButton);
        dialog.nameEdit()->setText(QStringLiteral("Changed"));
        dialog.infoEdit()->setPlainText(QStringLiteral("Changed too"));
        // Leaving by this switch discards both edits and sends nothing, unlike the confirm button.
        QTest::mouseClick(dialog.leaveEditSwitch(), Qt::LeftButton);
        QCOMPARE(dialog.nameEdit()->text(), QStringLiteral("Stage................"));
        QVERIFY(dialog.infoEdit()->toPlainText() != QStringLiteral("Changed too"));
        QVERIFY(dialog.nameEdit()->isReadOnly());
        QCOMPARE(rig.writes().size(), before);
    }

    void nameFieldRefusesParenthesesAndLongNames()
    {
        RestoreRig rig;
        RestoreProgramDialog dialog(rig.context);
        QTest::mouseClick(dialog.editSwitch(), Qt::LeftButton);
        dialog.nameEdit()->clear();
        QTest::keyClicks(dialog.nameEdit(), QStringLiteral("a(b)c"));
        // Parentheses are dropped one by one as they are typed; the letters around them are kept.
        QCOMPARE(dialog.nameEdit()->text(), QStringLiteral("abc"));
        QTest::keyClicks(dialog.nameEdit(), QString(30, QLatin1Char('x')));
        // 3 letters plus 30 more would make 33; the field stops at 21.
        QCOMPARE(dialog.nameEdit()->text().size(), 21);
        dialog.infoEdit()->clear();
        QTest::keyClicks(dialog.infoEdit(), QStringLiteral("(x)"));
        QCOMPARE(dialog.infoEdit()->toPlainText(), QStringLiteral("x"));
    }

    void closingPutsTheSavedTextsIntoTheImage()
    {
        RestoreRig rig;
        {
            RestoreProgramDialog dialog(rig.context);
            rig.clickEntry(dialog, 7);
            QTest::mouseClick(dialog.editSwitch(), Qt::LeftButton);
            dialog.nameEdit()->setText(QStringLiteral("Unsaved"));
            // A leftover read length, so that the check below proves that destroying the dialog
            // resets it to 0.
            rig.main.setReadLength(8);
        }
        // Checked after the inner scope, since the dialog's destructor does the work. Neither the
        // unconfirmed text nor the name of the browsed slot 7 may remain in the image.
        QCOMPARE(rig.image.programName(), QByteArray("Stage................"));
        QCOMPARE(rig.main.readLength(), 0);
        QVERIFY(rig.session.linkIdle);
    }

    // Browsing other slots leaves the current program's name alone, also
    // when the description after a store does not come.
    void storeWithoutDescriptionKeepsTheCurrentName()
    {
        RestoreRig rig;
        RestoreProgramDialog dialog(rig.context);
        rig.clickEntry(dialog, 7);
        QCOMPARE(rig.image.programName(), QByteArray("Stage................"));
        rig.clickEntry(dialog, 0);
        // The device stores, then stays silent.
        rig.main.addRule("(07S000", "(07S012", 30, 1);
        // The rule above still answers the store with slot 012, while the description request that
        // follows gets no reply. That gives the two messages checked below, in that order.
        rig.silenceDevice(true);
        QTest::mouseClick(dialog.restoreButton(), Qt::LeftButton);
        // The store's own reply is enough to move to slot 12, even though no description arrives.
        QCOMPARE(rig.image.programId(), 12);
        QCOMPARE(dialog.programNumber()->text(), QStringLiteral("12"));
        QCOMPARE(dialog.nameEdit()->text(), QStringLiteral("Stage................"));
        QCOMPARE(rig.image.programName(), QByteArray("Stage................"));
        QCOMPARE(rig.observer.messages, (QStringList{MemoryText::StoreOver, MemoryText::ResponseError}));
    }

    // Nothing is sent, and "Program Restore As" fails as a store without a
    // reply does: two tones and "Responsion Error!".
    void withThePortClosedNothingIsSent()
    {
        RestoreRig rig;
        // Closed before the dialog is built, so that the description at opening is already
        // affected.
        rig.main.close();
        RestoreProgramDialog dialog(rig.context);
        QCOMPARE(dialog.selectedName()->text(), QStringLiteral("......"));
        QCOMPARE(dialog.selectedInfo()->toPlainText(), QStringLiteral(".........................."));
        // Opening on a closed port shows placeholders without reporting an error; the error comes
        // only with the store.
        QVERIFY(rig.observer.messages.isEmpty());
        rig.clickEntry(dialog, 0);
        QTest::mouseClick(dialog.restoreButton(), Qt::LeftButton);
        QVERIFY(rig.writes().isEmpty());
        QCOMPARE(rig.observer.messages, QStringList{MemoryText::ResponseError});
        QCOMPARE(rig.observer.tones, QList<LinkObserver::Tone>{LinkObserver::Tone::Failure});
        QVERIFY(rig.prompts.messages.isEmpty());
        QCOMPARE(rig.image.programId(), 4);
        QCOMPARE(dialog.programNumber()->text(), QStringLiteral("04"));
    }

    // The device hangs up as a command of the dialog reaches it: the session
    // ends as any loss of the main window's port ends it, the dialog adds no
    // failure of its own, and a rename lost on the way is not followed by a
    // store.
    void deviceVanishingEndsTheSession_data()
    {
        // The command as it stands after the leading "(07".
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<int>("action"); // 0: open, 1: "Program Restore As", 2: rename and "Confirm && Restore"
        QTest::newRow("describing at opening") << QByteArray("I004") << 0;
        QTest::newRow("storing") << QByteArray("S000") << 1;
        // Same action as the row before, but here the store succeeds and the link drops on the
        // description that follows.
        QTest::newRow("describing the stored slot") << QByteArray("I012") << 1;
        QTest::newRow("renaming") << QByteArray("J0002") << 2;
    }

    void deviceVanishingEndsTheSession()
    {
        QFETCH(QByteArray, command);
        QFETCH(int, action);
        RestoreRig rig;
        // Opening sends I004 itself, so for this row the hang-up must be set before the dialog
        // exists. The other rows set it afterwards, so that opening runs undisturbed.
        if (action == 0)
            rig.hangUpOn(command);
        RestoreProgramDialog dialog(rig.context);
        if (action == 1) {
            rig.clickEntry(dialog, 0);
            rig.hangUpOn(command);
            // Drops what was reported so far, so that the checks below see only messages from the
            // lost command onwards.
            rig.observer.messages.clear();
            QTest::mouseClick(dialog.restoreButton(), Qt::LeftButton);
        } else if (action == 2) {
            rig.hangUpOn(command);
            rig.observer.messages.clear();
            QTest::mouseClick(dialog.editSwitch(), Qt::LeftButton);
            dialog.nameEdit()->setText(QStringLiteral("Hall"));
            QTest::mouseClick(dialog.confirmButton(), Qt::LeftButton);
        }
        // mid(3) cuts off "(07". That the command is the last write shows nothing followed it: for
        // the rename row, no S004. startsWith is needed because the rename also carries the name.
        QVERIFY(rig.writes().constLast().mid(3).startsWith(command));
        // The command went out once and was not repeated after the loss.
        QCOMPARE(rig.writes().count(rig.writes().constLast()), 1);
        QCOMPARE(rig.observer.messages.constLast(), QString::fromLatin1(LinkText::PortLost));
        QVERIFY(!rig.observer.messages.contains(QString::fromLatin1(MemoryText::ResponseError)));
        QCOMPARE(rig.observer.failureTones(), 1);
        // The loss is announced exactly once, not again by the dialog.
        QCOMPARE(rig.observer.connectedChanges, QList<bool>{false});
        // The expected ending is 18 characters long: 6 dashes and 12 characters of text.
        QCOMPARE(rig.observer.lines.constLast().right(18), QStringLiteral("------No Connected"));
        QVERIFY(!rig.session.connected);
        QVERIFY(!rig.main.isOpen());
    }

    void silentDeviceGivesResponsionError()
    {
        RestoreRig rig;
        rig.silenceDevice(true);
        RestoreProgramDialog dialog(rig.context);
        QCOMPARE(rig.observer.messages, QStringList{MemoryText::ResponseError});
        QCOMPARE(dialog.selectedName()->text(), QStringLiteral("......"));
        // No entry was clicked, so this stores to the current program's slot. One more error is
        // expected; a description attempted after the failed store would add a third.
        QTest::mouseClick(dialog.restoreButton(), Qt::LeftButton);
        QCOMPARE(rig.observer.messages, (QStringList{MemoryText::ResponseError, MemoryText::ResponseError}));
        QCOMPARE(rig.observer.failureTones(), 2);
    }
};

// The Q_OBJECT class is declared in a source file, so its moc output has to be included after it,
// as the next line does.
QTEST_MAIN(TestRestoreProgramDialog)
#include "tst_restoreprogramdialog.moc"
