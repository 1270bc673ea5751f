/*
 * Runs the slot, program-text and device-information exchanges against a scripted serial link and
 * checks what they write, how long they wait and what they report. A test first gives the link its
 * replies, then runs one exchange through the rig's context, and last reads the recorded writes,
 * waits, messages and tones. Whole dialogues are compared with fixture files, while single rules
 * such as retry counts and frame lengths are checked by number. Replies must be set up before the
 * exchange starts, since it runs to its end within one call.
 */
#include "FakeDevice.h"
#include "FakeSerialLink.h"
#include "FakeWaiter.h"
#include "RecordingObserver.h"
#include "SlotReplies.h"
#include "LinkRig.h"
#include "Transcript.h"

#include "link/CommandBodies.h"
#include "link/DeviceInfoExchange.h"
#include "link/DeviceSession.h"
#include "link/ProgramMemoryTexts.h"
#include "link/ProgramTextWrite.h"
#include "link/SlotChange.h"
#include "link/SlotDescribe.h"
#include "link/SlotRecall.h"
#include "link/SlotStore.h"
#include "model/ProgramImage.h"

#include <QTest>

#include <functional>

namespace {

// The rules and expected frames below spell this id out as "(07", so changing it here alone would
// leave them unmatched.
const QByteArray Id = "07";

// Adds to the shared rig the program image that a recall writes into. Each test builds its own, so
// no replies, waits or messages carry over.
struct Rig : LinkRig {
    ProgramImage image;

    Rig()
        : LinkRig(Id, QStringLiteral("/dev/fake1"))
    {
        session.portIndex = 1;
    }

    // Counts exact frames, not prefixes: a text command is found only with its padded text, so
    // "(07J0002" alone would not match a rename of "Hello".
    int writes(const QByteArray &frame) const { return int(link.writes().count(frame)); }
};


// Turns a message constant into the QString form in which the observer records messages.
QString text(const char *t)
{
    return QString::fromLatin1(t);
}

// A program that differs from the start-up values, as the device's slot holds it.
ProgramImage storedProgram()
{
    ProgramImage p;
    p.setProgramName("Stage left");
    p.setOutGain(2, 150);
    return p;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data fills the rows for its
// namesake, which then runs once per row.
class TestSlotExchanges : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // --- recall -------------------------------------------------------------

    void recallTranscript()
    {
        Rig rig;
        // A rule names the start of a command, the reply to it and the delay of that reply in
        // milliseconds. Recall needs two: the echo of the slot command, then the upload.
        rig.link.addRule("(07R005", "(07R005", 20);
        rig.link.addRule("(07Q000", FakeDevice::uploadReply(storedProgram(), Id, 5), 600);
        QCOMPARE(SlotRecall(rig.context, rig.image).run(5), SlotRecall::Outcome::Recalled);
        compareWithFixture(rig.transcript, QStringLiteral("recall.txt"));
        QCOMPARE(rig.observer.replacements, QList<ProgramReplacement>{ProgramReplacement::Recall});
        QCOMPARE(rig.image.programId(), 5);
        // These two values come from storedProgram(), so they show that the upload really reached
        // the image and not just the program number.
        QCOMPARE(rig.image.programName(), QByteArray("Stage left..........."));
        QCOMPARE(rig.image.outGain(2), 150);
        QVERIFY(rig.session.lastReply.isEmpty());
    }

    // The echo has to name the slot that was asked for. A miss is waited out without sending the
    // command again, and the upload is never requested.
    void recallWithoutEchoReadsSixteenTimesAndWritesOnce()
    {
        Rig rig;
        // A number other than the requested 5, so that the check at the end can tell an untouched
        // image from a changed one.
        rig.image.setProgramId(3);
        rig.link.addRule("(07R005", "(07R004", 20); // another slot's echo
        QCOMPARE(SlotRecall(rig.context, rig.image).run(5), SlotRecall::Outcome::NoEcho);
        QCOMPARE(rig.writes("(07R005"), 1);
        QCOMPARE(rig.writes("(07Q000"), 0);
        // Sixteen waits of 50 ms, so recall gives up after 800 ms on the fake clock.
        QCOMPARE(rig.waiter.waits(), QList<int>(16, 50));
        QCOMPARE(rig.observer.messages, QStringList{text(MemoryText::RecallFailed)});
        QCOMPARE(rig.observer.tones, QList<LinkObserver::Tone>{LinkObserver::Tone::Failure});
        QCOMPARE(rig.image.programId(), 3);
        // The read length must be back at 0 after a failure too, or the limit would still apply to
        // whatever is read next.
        QCOMPARE(rig.link.readLength(), 0);
    }

    void recallUploadIsAskedForSevenTimesAndTheSlotStaysCurrent_data()
    {
        QTest::addColumn<QByteArray>("upload");
        // A complete upload is 1030 characters, so the rows below miss it by one on either side.
        const QByteArray good = FakeDevice::uploadReply(storedProgram(), Id, 5);
        QTest::newRow("silence") << QByteArray();
        QTest::newRow("1029 characters") << good.left(1029);
        QTest::newRow("1031 characters") << good + 'x';
        // Swaps only the id and keeps the length, so this row fails on the sender alone.
        QTest::newRow("another device") << "(08" + good.mid(3);
    }

    // Covers a recall whose echo arrives but whose upload never does in a usable form. Every row
    // must end the same way, whatever is wrong with the upload.
    void recallUploadIsAskedForSevenTimesAndTheSlotStaysCurrent()
    {
        QFETCH(QByteArray, upload);
        Rig rig;
        rig.link.addRule("(07R005", "(07R005", 20);
        rig.link.addRule("(07Q000", upload, 600);
        const ProgramImage before = rig.image;
        QCOMPARE(SlotRecall(rig.context, rig.image).run(5), SlotRecall::Outcome::UploadFailed);
        QCOMPARE(rig.writes("(07Q000"), 7);
        // Pauses lie between requests, so seven requests have six pauses of 2000 ms and six retry
        // messages; the seventh miss leads to the final message instead. Only the 2000 ms waits
        // are counted here, as reading adds others.
        QCOMPARE(int(rig.waiter.waits().count(2000)), 6);
        QCOMPARE(int(rig.observer.messages.count(text(MemoryText::RecallRetrying))), 6);
        QCOMPARE(rig.observer.messages.constLast(), text(MemoryText::RecallUploadFailed));
        QCOMPARE(rig.observer.tones, QList<LinkObserver::Tone>{LinkObserver::Tone::Failure});
        QCOMPARE(rig.observer.replacedCount, 0);
        // Only the program number changed: the device did recall the slot.
        ProgramImage expected = before;
        expected.setProgramId(5);
        // Comparing the whole image also catches a rejected upload that was partly taken over.
        QCOMPARE(rig.image, expected);
        QCOMPARE(rig.link.readLength(), 0);
        // A bad upload is a failed exchange, not a lost device, so the link stays open.
        QVERIFY(rig.link.isOpen());
    }

    void recallWithThePortClosedSendsNothing()
    {
        Rig rig;
        rig.link.close();
        // Drops whatever was recorded up to and including the close, so that the check below sees
        // the recall alone.
        rig.transcript.clear();
        QCOMPARE(SlotRecall(rig.context, rig.image).run(5), SlotRecall::Outcome::NotSent);
        QVERIFY(rig.transcript.lines().isEmpty());
    }

    // --- store --------------------------------------------------------------

    void storeIntoNewSlotTranscript()
    {
        Rig rig;
        // Slot 0 asks the device to pick a slot itself. The number in the reply, here 12, is the
        // one the result has to carry.
        rig.link.addRule("(07S000", "(07S012", 30);
        const SlotStore::Result r = SlotStore(rig.context).store(0);
        QCOMPARE(r.outcome, SlotStore::Outcome::Stored);
        QCOMPARE(r.slot, 12);
        compareWithFixture(rig.transcript, QStringLiteral("store_new_slot.txt"));
    }

    void storeReplies_data()
    {
        // The outcome travels as an int and is cast back for the comparison. Slot -1 stands for a
        // store that gave no slot.
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("slot");
        using O = SlotStore::Outcome;
        QTest::newRow("slot used") << QByteArray("(07S033") << int(O::Stored) << 33;
        // The reply for a full memory has six characters, one fewer than a confirmation. The "six
        // characters" row below is as long but counts as no reply, so length alone does not
        // decide.
        QTest::newRow("full") << QByteArray("(07e12") << int(O::Full) << -1;
        QTest::newRow("silence") << QByteArray() << int(O::NoReply) << -1;
        QTest::newRow("six characters") << QByteArray("(07S03") << int(O::NoReply) << -1;
        QTest::newRow("eight characters") << QByteArray("(07S033x") << int(O::NoReply) << -1;
        QTest::newRow("no slot number") << QByteArray("(07S0x3") << int(O::NoReply) << -1;
        // Well formed in length and digits, so only the range check on the slot number can reject
        // it.
        QTest::newRow("slot above 050") << QByteArray("(07S051") << int(O::NoReply) << -1;
        QTest::newRow("another device") << QByteArray("(08S033") << int(O::NoReply) << -1;
    }

    void storeReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, outcome);
        QFETCH(int, slot);
        Rig rig;
        rig.link.addRule("(07S033", reply, 30);
        const SlotStore::Result r = SlotStore(rig.context).store(33);
        QCOMPARE(int(r.outcome), outcome);
        QCOMPARE(r.slot, slot);
        // A store is sent once whatever comes back; unlike a rename, it is not repeated after a
        // miss.
        QCOMPARE(rig.writes("(07S033"), 1);
        QCOMPARE(rig.link.readLength(), 0);
        const bool failed = r.outcome != SlotStore::Outcome::Stored;
        // Both a full memory and a missing reply sound exactly one failure tone; a successful
        // store sounds none.
        QCOMPARE(rig.observer.failureTones(), failed ? 1 : 0);
        // "Space of program full...!" is the dialog's; the other failures say so on the status line.
        QCOMPARE(rig.observer.messages.contains(text(MemoryText::ResponseError)),
                 r.outcome == SlotStore::Outcome::NoReply);
    }

    void storeWithThePortClosedSendsNothing()
    {
        Rig rig;
        rig.link.close();
        QCOMPARE(SlotStore(rig.context).store(0).outcome, SlotStore::Outcome::NotSent);
        QVERIFY(rig.link.writes().isEmpty());
        // The single 50 ms wait happens even though nothing can be sent, and no waiting for a
        // reply follows it.
        QCOMPARE(rig.waiter.waits(), QList<int>{50});
        // A store that cannot be sent has failed like one without a reply.
        QCOMPARE(rig.observer.failureTones(), 1);
        QCOMPARE(rig.observer.messages, QStringList{text(MemoryText::ResponseError)});
    }

    // --- describe -----------------------------------------------------------

    void describeUsedAndEmptySlots()
    {
        Rig rig;
        rig.link.addRule("(07I004", SlotReplies::description(Id, 4, "Four", true, true, "Fourth"), 30);
        rig.link.addRule("(07I005", SlotReplies::empty(Id), 30);
        const std::optional<SlotDescription> used = SlotDescribe(rig.context).describe(4);
        QVERIFY(used && used->used);
        QCOMPARE(used->name, QByteArray("Four................."));
        QVERIFY(used->recallLocked && used->isProtected);
        const std::optional<SlotDescription> empty = SlotDescribe(rig.context).describe(5);
        // An empty slot is a valid answer with used set to false. An absent result is kept for a
        // failed exchange, as in the give-up test below.
        QVERIFY(empty && !empty->used);
        QVERIFY(rig.observer.messages.isEmpty());
    }

    // The description must be put together across several reads, and stray bytes arriving ahead of
    // it must not spoil it.
    void describeCollectsAReplyArrivingInPieces()
    {
        Rig rig;
        const QByteArray reply = SlotReplies::description(Id, 4, "Four");
        // Sends junk after 5 ms, then the 308 characters as four pieces of 77, due 40, 80, 120 and
        // 160 ms after the command. The lambda holds the reply by reference, so the reply has to
        // outlive the exchange.
        rig.link.setResponder([&reply](FakeSerialLink &link, const QByteArray &) {
            link.queueReply("garbage", 5);
            for (int i = 0; i < 4; ++i)
                link.queueReply(reply.mid(i * 77, 77), 40 + i * 40);
        });
        const std::optional<SlotDescription> d = SlotDescribe(rig.context).describe(4);
        QVERIFY(d && d->used);
        // One 50 ms wait comes before the command, then steps of 10 ms: the last piece is due at
        // 160 ms, which takes 16 of them.
        QCOMPARE(rig.waiter.waits().size(), 1 + 16);
    }

    void describeWithoutACompleteReplyGivesUpAfter51Reads()
    {
        Rig rig;
        // One character short of the full 308, so the reply never counts as complete.
        rig.link.addRule("(07I004", SlotReplies::description(Id, 4, "Four").left(307), 30);
        QVERIFY(!SlotDescribe(rig.context).describe(4));
        // With 51 reads there are 50 gaps of 10 ms between them, so it gives up 500 ms after
        // sending.
        QCOMPARE(rig.waiter.waits(), QList<int>{50} + QList<int>(50, 10));
        QCOMPARE(rig.observer.messages, QStringList{text(MemoryText::ResponseError)});
        QCOMPARE(rig.observer.failureTones(), 1);
        QCOMPARE(rig.writes("(07I004"), 1);
    }

    // --- name and information -------------------------------------------------

    void renameIsWrittenAgainOnEveryMiss()
    {
        Rig rig;
        rig.link.addRule("(07J0002", QByteArray(), 0, 1); // the first write goes unanswered
        // Takes over once the rule above has been used up by the first write, so the second write
        // gets its echo after 50 ms.
        rig.link.addRule("(07J0002", "(07J0002", 50);
        QCOMPARE(ProgramTextWrite(rig.context).rename("Hello"), ProgramTextWrite::Outcome::Confirmed);
        compareWithFixture(rig.transcript, QStringLiteral("rename_resent.txt"));
    }

    void fiveCharacterNameGetsSixteenDots()
    {
        Rig rig;
        rig.link.addRule("(07J0002", "(07J0002", 50);
        // Names fill a field of 21 characters: 5 for "Hello" plus 16 dots. Only the frame matters
        // here, so the outcome is not looked at.
        ProgramTextWrite(rig.context).rename("Hello");
        QCOMPARE(rig.link.writes(), QList<QByteArray>{"(07J0002Hello" + QByteArray(16, '.')});
    }

    // Each missed echo causes another write, the sixteenth included, which is why there is one
    // more write than there are waits. Nothing waits for the last one.
    void informationWithoutEchoIsWrittenSeventeenTimes()
    {
        Rig rig;
        // This is the echo that belongs to a rename; it must not confirm the information text.
        rig.link.addRule("(07J0003", "(07J0002", 50); // the wrong echo
        QCOMPARE(ProgramTextWrite(rig.context).describe("Line array"), ProgramTextWrite::Outcome::NoEcho);
        // The information field has 256 characters: 10 of text and 246 dots.
        const QByteArray frame = "(07J0003Line array" + QByteArray(246, '.');
        QCOMPARE(rig.writes(frame), 17);
        QCOMPARE(rig.waiter.waits(), QList<int>(16, 200));
        QCOMPARE(rig.observer.messages, QStringList{text(MemoryText::ResponseError)});
        QCOMPARE(rig.observer.tones, QList<LinkObserver::Tone>{LinkObserver::Tone::Failure});
    }

    void informationConfirmed()
    {
        Rig rig;
        rig.link.addRule("(07J0003", "(07J0003", 50);
        QCOMPARE(ProgramTextWrite(rig.context).describe("Line array"), ProgramTextWrite::Outcome::Confirmed);
        QCOMPARE(rig.observer.messages, QStringList{text(MemoryText::InfoModified)});
        QCOMPARE(rig.observer.tones, QList<LinkObserver::Tone>{LinkObserver::Tone::Success});
    }

    // --- protection, recall lock, delete --------------------------------------

    void slotChangeTranscript()
    {
        Rig rig;
        rig.link.addRule("(07W005D", "(07W005D", 120);
        QCOMPARE(SlotChange(rig.context).protect(5, true), SlotChange::Outcome::Confirmed);
        compareWithFixture(rig.transcript, QStringLiteral("slot_protect.txt"));
    }

    void slotChanges_data()
    {
        QTest::addColumn<int>("kind"); // 0 protect, 1 lock, 2 delete
        QTest::addColumn<bool>("on");
        QTest::addColumn<QByteArray>("frame");
        // W stands for protection, L for the recall lock and G for delete, followed by the slot
        // number. A final D switches on and E switches off; delete has no such letter, so its "on"
        // value goes unused.
        QTest::newRow("protect") << 0 << true << QByteArray("(07W012D");
        QTest::newRow("release protection") << 0 << false << QByteArray("(07W012E");
        QTest::newRow("lock") << 1 << true << QByteArray("(07L012D");
        QTest::newRow("unlock") << 1 << false << QByteArray("(07L012E");
        QTest::newRow("delete") << 2 << false << QByteArray("(07G012");
    }

    void slotChanges()
    {
        QFETCH(int, kind);
        QFETCH(bool, on);
        QFETCH(QByteArray, frame);
        // Takes the rig as an argument because each block below starts with a fresh one, while the
        // row's values are captured.
        auto run = [kind, on](Rig &rig) {
            SlotChange change(rig.context);
            return kind == 0 ? change.protect(12, on) : kind == 1 ? change.recallLock(12, on) : change.remove(12);
        };
        {
            // The first seven characters count.
            Rig rig;
            // The junk replaces the D or E, so the echo confirms the command and slot but not the
            // switch letter. It is due at 900 ms: four waits of 200 ms reach only 800, so the
            // fifth finds it.
            rig.link.addRule(frame, frame.left(7) + "junk", 900);
            QCOMPARE(run(rig), SlotChange::Outcome::Confirmed);
            QCOMPARE(rig.link.writes(), QList<QByteArray>{frame});
            QCOMPARE(rig.waiter.waits(), QList<int>(5, 200));
        }
        {
            // No echo: sixteen reads, one write.
            Rig rig;
            // Six characters, such as "(07W01", are one too few to confirm anything, however early
            // they arrive.
            rig.link.addRule(frame, frame.left(6), 10);
            QCOMPARE(run(rig), SlotChange::Outcome::NoEcho);
            QCOMPARE(rig.link.writes(), QList<QByteArray>{frame});
            QCOMPARE(rig.waiter.waits(), QList<int>(16, 200));
            // Slot changes put no failure message on the observer; the outcome is how the caller
            // learns of it.
            QVERIFY(rig.observer.messages.isEmpty());
        }
    }

    // --- device information ---------------------------------------------------

    void deviceInformationRead()
    {
        Rig rig;
        const QByteArray info = padText("Rack 2, left side", 256);
        // The full reply is 260 characters, a 4-character head and 256 of text. Only the text is
        // returned, with its padding still on.
        rig.link.addRule("(07X", "(07X" + info, 150);
        QCOMPARE(DeviceInfoExchange(rig.context).read(), std::optional<QByteArray>(info));
        QCOMPARE(rig.observer.messages, QStringList{text(MemoryText::DeviceInfoListed)});
        // After the 50 ms wait ahead of the command, 15 steps of 10 ms reach the reply due at 150
        // ms.
        QCOMPARE(rig.waiter.waits(), QList<int>{50} + QList<int>(15, 10));
    }

    void deviceInformationReadNeedsExactly260Characters_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("259") << "(07X" + QByteArray(255, 'a');
        QTest::newRow("silence") << QByteArray();
        // Has the full 260 characters, so it fails on the id and not on its length.
        QTest::newRow("another device") << "(08X" + QByteArray(256, 'a');
    }

    void deviceInformationReadNeedsExactly260Characters()
    {
        QFETCH(QByteArray, reply);
        Rig rig;
        rig.link.addRule("(07X", reply, 20);
        QVERIFY(!DeviceInfoExchange(rig.context).read());
        // Reading goes on for 300 steps of 10 ms, so an unusable reply costs 3 seconds after the
        // command.
        QCOMPARE(rig.waiter.waits(), QList<int>{50} + QList<int>(300, 10));
        QCOMPARE(rig.observer.messages, QStringList{text(MemoryText::ResponseError)});
        QCOMPARE(rig.observer.failureTones(), 1);
    }

    void tenCharacterDeviceTextGets246Dots()
    {
        Rig rig;
        rig.link.addRule("(07Y", "(07Y", 15);
        QCOMPARE(DeviceInfoExchange(rig.context).write("0123456789"), DeviceInfoExchange::Outcome::Confirmed);
        // The text is padded to the same 256 characters that a read returns: 10 digits and 246
        // dots.
        QCOMPARE(rig.link.writes(), QList<QByteArray>{"(07Y0123456789" + QByteArray(246, '.')});
        compareWithFixture(rig.transcript, QStringLiteral("device_info_write.txt"));
    }

    void deviceInformationWriteWithoutReply()
    {
        // No rule is added, so the link stays silent; the write is still sent just once.
        Rig rig;
        QCOMPARE(DeviceInfoExchange(rig.context).write("x"), DeviceInfoExchange::Outcome::NoReply);
        QCOMPARE(rig.link.writes().size(), 1);
        QCOMPARE(rig.observer.messages, QStringList{text(MemoryText::ResponseError)});
    }

    // The device hangs up as the command reaches it. The loss is reported
    // by the link (the session ends elsewhere); the exchange itself says
    // nothing more: no failure tone, no "Responsion Error!", no retries.
    void exchangesGoQuietWhenTheDeviceVanishes_data()
    {
        QTest::addColumn<QByteArray>("command");
        // Each row's function runs one exchange and returns true if it ended as a loss should.
        // Describe and device information read return only an optional, so for them a loss shows
        // as no value.
        QTest::addColumn<std::function<bool(const LinkContext &, ProgramImage &)>>("exchange");
        using Run = std::function<bool(const LinkContext &, ProgramImage &)>;
        QTest::newRow("describe") << QByteArray("(07I005") << Run([](const LinkContext &c, ProgramImage &) {
            return !SlotDescribe(c).describe(5).has_value();
        });
        QTest::newRow("store") << QByteArray("(07S005") << Run([](const LinkContext &c, ProgramImage &) {
            return SlotStore(c).store(5).outcome == SlotStore::Outcome::Lost;
        });
        QTest::newRow("recall") << QByteArray("(07R005") << Run([](const LinkContext &c, ProgramImage &image) {
            return SlotRecall(c, image).run(5) == SlotRecall::Outcome::Lost;
        });
        // Runs the same recall as the row above, but the device vanishes one step later, at the
        // upload request.
        QTest::newRow("recall upload") << QByteArray("(07Q000") << Run([](const LinkContext &c, ProgramImage &image) {
            return SlotRecall(c, image).run(5) == SlotRecall::Outcome::Lost;
        });
        QTest::newRow("protect") << QByteArray("(07W005") << Run([](const LinkContext &c, ProgramImage &) {
            return SlotChange(c).protect(5, true) == SlotChange::Outcome::Lost;
        });
        QTest::newRow("delete") << QByteArray("(07G005") << Run([](const LinkContext &c, ProgramImage &) {
            return SlotChange(c).remove(5) == SlotChange::Outcome::Lost;
        });
        QTest::newRow("rename") << QByteArray("(07J0002") << Run([](const LinkContext &c, ProgramImage &) {
            return ProgramTextWrite(c).rename("Hall") == ProgramTextWrite::Outcome::Lost;
        });
        QTest::newRow("device information read")
            << QByteArray("(07X")
            << Run([](const LinkContext &c, ProgramImage &) { return !DeviceInfoExchange(c).read().has_value(); });
        QTest::newRow("device information write")
            << QByteArray("(07Y") << Run([](const LinkContext &c, ProgramImage &) {
                   return DeviceInfoExchange(c).write("x") == DeviceInfoExchange::Outcome::Lost;
               });
    }

    void exchangesGoQuietWhenTheDeviceVanishes()
    {
        QFETCH(QByteArray, command);
        QFETCH(std::function<bool(const LinkContext &, ProgramImage &)>, exchange);
        Rig rig;
        if (command == "(07Q000")
            rig.link.addRule("(07R005", "(07R005", 30); // the echo comes; the upload's request does not
        int losses = 0;
        QObject::connect(&rig.link, &SerialLink::deviceLost, [&losses] { ++losses; });
        // The loss happens while the exchange is still writing, at the first frame that starts
        // with this row's command. The echo rule above keeps working beside this responder, which
        // is what lets the recall get as far as its upload request.
        rig.link.setResponder([&command](FakeSerialLink &link, const QByteArray &frame) {
            if (frame.startsWith(command))
                link.loseDevice();
        });
        QVERIFY(exchange(rig.context, rig.image));
        QCOMPARE(losses, 1);
        // The last frame written occurs once and is the command that met the loss, so nothing was
        // repeated or sent afterwards.
        QCOMPARE(rig.link.writes().count(rig.link.writes().constLast()), 1);
        QVERIFY(rig.link.writes().constLast().startsWith(command));
        QVERIFY2(rig.observer.tones.isEmpty(), qPrintable(rig.transcript.lines().join(QLatin1Char('\n'))));
        // Nothing after the loss: a recall's upload request that vanished says
        // no "Downloading Program!" over the loss.
        QVERIFY(rig.observer.messages.isEmpty()
                || rig.observer.messages.constLast() == text(MemoryText::RecallSuccess));
    }

    // With the port closed, both directions fail without a message, unlike a store, which reports
    // a response error.
    void deviceInformationWithThePortClosed()
    {
        Rig rig;
        rig.link.close();
        QVERIFY(!DeviceInfoExchange(rig.context).read());
        QCOMPARE(DeviceInfoExchange(rig.context).write("x"), DeviceInfoExchange::Outcome::NotSent);
        QVERIFY(rig.link.writes().isEmpty());
        QVERIFY(rig.observer.messages.isEmpty());
    }
};

// Supplies a main() with a core application only, so no display is needed. The generated moc code
// is included after it because the Q_OBJECT class is declared in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestSlotExchanges)
#include "tst_slotexchanges.moc"
