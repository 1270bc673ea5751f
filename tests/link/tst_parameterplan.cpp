/*
 * Checks how a change from one program image to another is planned and carried out. The planner
 * compares the two images and yields command bodies in sending order, the names of fields that
 * need a full download, and the seconds each way takes. Table rows fix exact bodies, while random
 * programs are replayed on a virtual device and compared with the target. The apply tests run the
 * whole exchange over a fake link: send commands or one download, read the program back, compare.
 * Each test builds its own images and rig and relies on no other.
 */
#include "FakeDevice.h"
#include "LinkRig.h"
#include "ParameterCommands.h"

#include "link/CommandExchange.h"
#include "link/ParameterPlan.h"
#include "link/ProgramApply.h"
#include "link/ProgramFrames.h"
#include "model/ProgramComparison.h"
#include "model/ProgramImage.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

// Outputs A and B in one group, the others alone.
void linkAB(ProgramImage &p)
{
    // 0x30 joins A's own bit 0x20 and B's 0x10, and both outputs store the same mask. In a link
    // command the value appears in decimal, as 048.
    p.setLinkMask(0, 0x30);
    p.setLinkMask(1, 0x30);
}

// Rows carry programs as raw bytes because a QTest column needs a type known to Qt's meta-type
// system; image() rebuilds the program inside the test.
QByteArray bytes(const ProgramImage &p)
{
    return p.toByteArray();
}

ProgramImage image(const QByteArray &bytes)
{
    ProgramImage p;
    p.assign(bytes);
    return p;
}

} // namespace

// The parameter commands that take a device from one program to another,
// the time each way takes, and the apply exchange that sends them.
class TestParameterPlan : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // After the $ comes a three-digit command number, then for most settings a channel digit, for
    // bands a two-digit band index, then the values. $047201030 is command 047, output 2, band 1,
    // level 30. Outputs count from 0; inputs count from 1, where 0 stands for the linked pair.
    void bodies_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<QByteArrayList>("bodies");
        QTest::addColumn<QStringList>("downloadOnly");

        const ProgramImage start;
        // Each row takes its bytes at once, so from and to can be reused. They must be set again
        // before a row that needs a fresh start, or changes of the row above leak into it.
        ProgramImage from = start;
        ProgramImage to = start;

        QTest::newRow("nothing differs") << bytes(start) << bytes(start) << QByteArrayList{} << QStringList{};

        to = start;
        to.setByte(outputBandOffset(2, 1) + BandField::levelIndex, 30);
        QTest::newRow("one band level") << bytes(start) << bytes(to) << QByteArrayList{"$047201030"} << QStringList{};

        to = start;
        to.setInputBand(0, 3, PeqBand{1, 80, 24, 46});
        QTest::newRow("a type change sends the whole band")
            << bytes(start) << bytes(to) << QByteArrayList{"$021103001080024046"} << QStringList{};

        // Frequency and level both change, and one 045 body with all four band values takes the
        // place of two single-value commands.
        to = start;
        to.setOutputBand(5, 0, PeqBand{0, 70, 30, 46});
        QTest::newRow("two values of a band in one whole-band body")
            << bytes(start) << bytes(to) << QByteArrayList{"$045500000070030046"} << QStringList{};

        // With the inputs linked, one command with channel digit 0 sets both, so two equal changes
        // on IN-1 and IN-2 cost one body. The target must hold the new value in both inputs for
        // this to work.
        from = start;
        from.setInputLink(true);
        to = from;
        to.setByte(inputBandOffset(0, 0) + BandField::qIndex, 50);
        to.setByte(inputBandOffset(1, 0) + BandField::qIndex, 50);
        to.setInGain(0, 171);
        to.setInGain(1, 171);
        QTest::newRow("linked inputs on channel 0")
            << bytes(from) << bytes(to) << QByteArrayList{"$024000050", "$0250171"} << QStringList{};

        // IN-2 already holds the band and the gain that both inputs are to have. Linking with
        // channel digit 2 copies them to IN-1, so $0202001 alone brings about the link and both
        // changed settings.
        from = start;
        from.setInputBand(1, 4, PeqBand{1, 90, 30, 40});
        from.setInGain(1, 160);
        to = from;
        to.setInputLink(true);
        to.setInputBand(0, 4, PeqBand{1, 90, 30, 40});
        to.setInGain(0, 160);
        QTest::newRow("linking from the input that already holds it")
            << bytes(from) << bytes(to) << QByteArrayList{"$0202001"} << QStringList{};

        // While the link stands the pair is set as one, so the gain of IN-2 alone can follow only
        // after $0200000 has separated the inputs.
        from = start;
        from.setInputLink(true);
        to = start;
        to.setInGain(1, 170);
        QTest::newRow("unlinking before a setting of one input")
            << bytes(from) << bytes(to) << QByteArrayList{"$0200000", "$0252170"} << QStringList{};

        // Both images keep the link, but only IN-2 gets the new gain. A command for the pair would
        // change IN-1 as well, so the plan has no body and names the field instead.
        from = start;
        from.setInputLink(true);
        to = from;
        to.setInGain(1, 170);
        QTest::newRow("linked inputs that differ only by download")
            << bytes(from) << bytes(to) << QByteArrayList{} << QStringList{QStringLiteral("inputs/IN-2/inGain")};

        // A is the lead of the group, so its changes go out addressed to output 0. B's stored
        // values stay as they were in the target and no download is asked for: a command to the
        // lead changes the lead's fields alone.
        from = start;
        linkAB(from);
        to = from;
        to.setOutGain(0, 170);
        to.setOutputBand(0, 2, PeqBand{3, 100, 36, 20});
        QTest::newRow("a linked group through its lead")
            << bytes(from) << bytes(to) << QByteArrayList{"$045002003100036020", "$0490170"} << QStringList{};

        // from still holds the A and B group of the row above. As a member, B has no command of
        // its own for the gain.
        to = from;
        to.setOutGain(1, 170);
        QTest::newRow("a member's own setting only by download")
            << bytes(from) << bytes(to) << QByteArrayList{} << QStringList{QStringLiteral("outputs/Output-B/outGain")};

        // B's gain is sent while B still stands alone. Once the masks have made it a member, the
        // gain could be set only by a download, as in the row before.
        from = start;
        to = start;
        linkAB(to);
        to.setOutGain(1, 170);
        QTest::newRow("a joining output's setting before the link")
            << bytes(from) << bytes(to) << QByteArrayList{"$0491170", "$054048048008004002"} << QStringList{};

        // The reverse case: B is a member until the masks change, so the 054 body goes first. Its
        // 032 and 016 give A and B their own bits back, and then B's gain can be sent.
        from = start;
        linkAB(from);
        to = start;
        to.setOutGain(1, 170);
        QTest::newRow("a leaving output's setting after the link")
            << bytes(from) << bytes(to) << QByteArrayList{"$054032016008004002", "$0491170"} << QStringList{};

        // The 054 body lists five masks, those of A to E, and F's has to follow from them. With A
        // still at 0x20 nothing there points to F, so 0x21 cannot be expressed and falls to a
        // download.
        to = start;
        to.setLinkMask(5, 0x21); // F with A, while A's mask leaves F out
        QTest::newRow("a mask of F that the others do not give")
            << bytes(start) << bytes(to) << QByteArrayList{}
            << QStringList{QStringLiteral("outputs/Output-F/linkMask")};

        // Bands change while the PEQ is off. Here it ends up off, so the switch goes first; in the
        // next row it ends up on, so the switch goes last.
        from = start;
        from.setPeqOn(0, 1);
        to = start;
        to.setByte(inputBandOffset(0, 2) + BandField::levelIndex, 30);
        QTest::newRow("PEQ off before its bands change")
            << bytes(from) << bytes(to) << QByteArrayList{"$0261000", "$023102030"} << QStringList{};

        from = start;
        to = start;
        to.setPeqOn(1, 1);
        to.setByte(inputBandOffset(1, 2) + BandField::levelIndex, 30);
        QTest::newRow("PEQ on after its bands")
            << bytes(from) << bytes(to) << QByteArrayList{"$023202030", "$0262001"} << QStringList{};

        to = start;
        to.setHpType(3, 2);
        to.setHpFreqIndex(3, 30);
        to.setLpType(3, 10);
        to.setLpFreqIndex(3, LowPassOff);
        QTest::newRow("crossover types before frequencies")
            << bytes(start) << bytes(to) << QByteArrayList{"$0413002", "$0423030", "$0433010", "$0443122"}
            << QStringList{};

        // Delays take six digits where other values take three: 64 becomes 000064, and the largest
        // delay, 131071, just fits. The setters run in another order than the bodies, since the
        // plan's order does not depend on how the image was filled.
        to = start;
        to.setInGain(0, 0);
        to.setMasterDelay(1, 64);
        to.setDelaySteps(4, 131071);
        to.setLimiterIndex(4, 5);
        to.setPhaseInverse(4, 1);
        QTest::newRow("gains, delays, limiter, polarity")
            << bytes(start) << bytes(to)
            << QByteArrayList{"$0251000", "$0382000064", "$0504005", "$0514131071", "$0524001"} << QStringList{};

        // The mute of IN-1 (027) and the switch-off of output 2 (053) come before the gain and the
        // source, although 053 is the highest command number in the row. The settings then change
        // on channels that are already silent.
        to = start;
        to.setInputSelectMode(1);
        to.setSource(5, 0);
        to.setOutputOn(2, 0);
        to.setInMute(0, 1);
        to.setOutGain(2, 150);
        QTest::newRow("mutes first, then the rest")
            << bytes(start) << bytes(to) << QByteArrayList{"$007001", "$0271001", "$0532000", "$0492150", "$0405000"}
            << QStringList{};

        // Each side ends with its unmute: IN-2's gain before 027, then output 1's gain before 053.
        // Unmuting earlier would let sound through at the old gain.
        from = start;
        from.setOutputOn(1, 0);
        from.setInMute(1, 1);
        to = start;
        to.setOutGain(1, 170);
        to.setInGain(1, 170);
        QTest::newRow("unmutes last") << bytes(from) << bytes(to)
                                      << QByteArrayList{"$0252170", "$0272000", "$0491170", "$0531001"}
                                      << QStringList{};

        // The gain still gets its body although the name forces a download: bodies holds what
        // commands can do, downloadOnly what they cannot.
        to = start;
        to.setProgramName("Hall");
        to.setOutGain(0, 170);
        QTest::newRow("a name only by download") << bytes(start) << bytes(to) << QByteArrayList{"$0490170"}
                                                 << QStringList{QStringLiteral("program/programName")};

        // Program id and trailer are no part of the transfer, so they appear in neither list and
        // do not force a download.
        to = start;
        to.setProgramId(7);
        to.setBytes(ImageOffset::imageTrailer, QByteArray(14, 'x'));
        QTest::newRow("what the device does not carry")
            << bytes(start) << bytes(to) << QByteArrayList{} << QStringList{};

        to = start;
        to.setSource(0, 3);
        QTest::newRow("a value the device refuses only by download")
            << bytes(start) << bytes(to) << QByteArrayList{} << QStringList{QStringLiteral("outputs/Output-A/source")};
    }

    void bodies()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(QByteArrayList, bodies);
        QFETCH(QStringList, downloadOnly);

        // The order of the bodies is checked too, as QCOMPARE on lists fails when the same entries
        // come in another sequence. byCommands() is tested only where a download is needed;
        // otherwise the choice depends on the estimated times.
        const ParameterPlan plan = ParameterPlanner::between(image(from), image(to));
        QCOMPARE(plan.bodies, bodies);
        QCOMPARE(plan.downloadOnly, downloadOnly);
        QCOMPARE(plan.needsDownload(), !downloadOnly.isEmpty());
        if (plan.needsDownload())
            QVERIFY(!plan.byCommands());
    }

    // Random programs far apart and close together: what the virtual device
    // makes of the bodies is the target in every field not left to a
    // download, and it takes every body.
    void bodiesReachTheTarget_data()
    {
        // Fixed seeds give the same programs on each run, so a failing row can be repeated by its
        // name. Four change counts and six seeds make 24 rows.
        QTest::addColumn<int>("changes");
        QTest::addColumn<quint32>("seed");
        for (int changes : {1, 5, 40, 400})
            for (quint32 seed : {1u, 2u, 3u, 4u, 5u, 6u})
                QTest::addRow("%d changes, seed %u", changes, seed) << changes << seed;
    }

    void bodiesReachTheTarget()
    {
        QFETCH(int, changes);
        QFETCH(quint32, seed);
        QRandomGenerator random(seed);
        // The parameter is a copy, so from stays as it is when to is grown out of it. Both calls
        // draw from the one generator, so the second makes its own changes.
        const auto randomProgram = [&](ProgramImage p) {
            for (int n = 0; n < changes; ++n)
                changeOneField(p, random);
            return p;
        };
        const ProgramImage from = randomProgram(ProgramImage());
        const ProgramImage to = randomProgram(from);

        const ParameterPlan plan = ParameterPlanner::between(from, to);
        // The replay starts at from and takes the bodies in plan order. apply() returns a text
        // when it refuses a body, so an empty result means the body was taken.
        ProgramImage device = from;
        for (const QByteArray &body : plan.bodies)
            QVERIFY2(ParameterCommands::apply(body, device).isEmpty(), body.constData());
        // What still differs must match downloadOnly by name and order. An extra name means a body
        // missed its field or spoiled another; a missing name means the plan asks for a download
        // without need.
        QStringList left;
        for (const FieldDifference &d :
             ProgramComparison::compare(device, to, ProgramComparison::Scope::DeviceTransfer))
            left << d.name;
        QCOMPARE(left, plan.downloadOnly);
    }

    void estimates()
    {
        const ProgramImage start;
        ProgramImage to = start;
        to.setOutGain(0, 170);
        const ParameterPlan one = ParameterPlanner::between(start, to);
        // 50 ms settling, the 60 ms reply wait covers the 22 characters out
        // and back, 1 ms of reading and writing; two seconds for the
        // read-back and its 1037 characters.
        QCOMPARE(ParameterPlanner::exchangeSeconds("$0490170"), 0.111);
        // Both totals contain the 2.0 s read-back, so what decides is the exchanges against the
        // 2.0 s of the download. At 0.111 s each, 18 exchanges take 1.998 s and 19 take 2.109 s.
        QCOMPARE(one.readBackSeconds, 2.0);
        QCOMPARE(one.commandSeconds, 0.111 + 2.0);
        QCOMPARE(one.downloadSeconds, 2.0 + 2.0);
        QVERIFY(one.byCommands());
        // The input select mode has shorter waits of its own.
        QCOMPARE(ParameterPlanner::exchangeSeconds("$007004"), 0.101);

        // Every band of every input and output: more exchanges than one
        // download is worth.
        for (int b = 0; b < ProgramImage::InputBandCount; ++b)
            for (int i = 0; i < ProgramImage::InputCount; ++i)
                to.setInputBand(i, b, PeqBand{1, quint8(20 + b), 30, 40});
        for (int k = 0; k < ProgramImage::OutputCount; ++k)
            for (int b = 0; b < ProgramImage::OutputBandCount; ++b)
                to.setOutputBand(k, b, PeqBand{2, quint8(50 + b), 20, 30});
        // Each band changes its type and so costs one whole-band body: 2 inputs with 11 bands give
        // 22, 6 outputs with 3 bands give 18, and the gain still set in to makes 41.
        const ParameterPlan many = ParameterPlanner::between(start, to);
        QCOMPARE(many.bodies.size(), 41); // and output A's gain
        QVERIFY(many.commandSeconds > many.downloadSeconds);
        QVERIFY(!many.byCommands());
    }

    // The commands one by one (the input select mode by its own exchange,
    // 50 ms reply wait), then the read-back; the fake clock stays within the
    // estimate.
    void applyByCommands()
    {
        LinkRig rig("07", QStringLiteral("/dev/ttyS0"));
        FakeDevice device(rig.link, "07");
        const ProgramImage from;
        ProgramImage target = from;
        target.setInputSelectMode(2);
        target.setOutGain(0, 170);
        // The fake does not work command bodies into its program; it reads back what is set here.
        // The target is put in place beforehand to play a device that obeyed, while
        // aReadBackThatDiffers() puts the old program there.
        device.program = target;

        ProgramImage back;
        const ProgramApply::Result r = ProgramApply(rig.context).run(from, target, back);
        QCOMPARE(r.outcome, ProgramApply::Outcome::Equal);
        QVERIFY(r.byCommands);
        QCOMPARE(r.commandsSent, 2);
        QCOMPARE(rig.link.writes(), (QByteArrayList{"(07$007002", "(07$0490170", "(07Q000"}));
        // Settling and reply wait come in pairs, 50 + 50 for the input mode and 50 + 60 for the
        // gain, followed by the read-back. That is 2210 ms against an estimate of 0.101 + 0.111 +
        // 2.0 = 2.212 s.
        QCOMPARE(rig.waiter.waits(), (QList<int>{50, 50, 50, 60, 2000}));
        QVERIFY(rig.waiter.now() <= qRound64(r.plan.commandSeconds * 1000));
        QCOMPARE(back.outGain(0), 170);
        QCOMPARE(device.downloads, 0);
    }

    void applyByDownload()
    {
        LinkRig rig("07", QStringLiteral("/dev/ttyS0"));
        FakeDevice device(rig.link, "07");
        const ProgramImage from;
        ProgramImage target = from;
        target.setProgramName("Encore");
        target.setOutGain(0, 170);
        device.program = target;

        ProgramImage back;
        const ProgramApply::Result r = ProgramApply(rig.context).run(from, target, back);
        QCOMPARE(r.outcome, ProgramApply::Outcome::Equal);
        QVERIFY(!r.byCommands);
        // The gain alone could go as a command, but the name cannot, and the download then carries
        // both. No command is sent beside it.
        QCOMPARE(r.commandsSent, 0);
        QCOMPARE(rig.link.writes(), (QByteArrayList{buildDownloadFrame(target, "07"), "(07Q000"}));
        QCOMPARE(device.downloads, 1);
        QCOMPARE(back.programName(), target.programName());
    }

    // A command the device never answers ends the apply: nothing after it
    // is sent, nothing read back.
    void aCommandNotAnswered()
    {
        LinkRig rig("07", QStringLiteral("/dev/ttyS0"));
        FakeDevice device(rig.link, "07");
        device.silent = true;
        const ProgramImage from;
        ProgramImage target = from;
        target.setOutGain(0, 170);
        target.setOutGain(1, 170);

        // back gets a name of its own so that a write to it would show: a failed apply must leave
        // the caller's image as it was.
        ProgramImage back = from;
        back.setProgramName("untouched");
        const ProgramImage before = back;
        const ProgramApply::Result r = ProgramApply(rig.context).run(from, target, back);
        QCOMPARE(r.outcome, ProgramApply::Outcome::Failed);
        QCOMPARE(r.commandsSent, 0);
        QCOMPARE(r.problem, QStringLiteral("the device did not answer \"$0490170\""));
        // The list repeats one frame: the first try and MaxResends further ones for output A.
        // Output B's $0491170 is absent. commandsSent is 0 despite these writes, as it does not
        // count a command without an answer.
        QCOMPARE(rig.link.writes(), QByteArrayList(1 + CommandExchange::MaxResends, "(07$0490170"));
        QCOMPARE(back, before);
    }

    // The device reads back what it held before: the field is named.
    void aReadBackThatDiffers()
    {
        LinkRig rig("07", QStringLiteral("/dev/ttyS0"));
        FakeDevice device(rig.link, "07");
        const ProgramImage from;
        ProgramImage target = from;
        target.setOutGain(0, 170);
        device.program = from;

        ProgramImage back;
        const ProgramApply::Result r = ProgramApply(rig.context).run(from, target, back);
        QCOMPARE(r.outcome, ProgramApply::Outcome::Differs);
        QCOMPARE(r.differences.size(), 1);
        QCOMPARE(r.differences[0].name, QStringLiteral("outputs/Output-A/outGain"));
        // 181 is the start-up output gain, so back holds what the device reported and not the 170
        // that was sent.
        QCOMPARE(back.outGain(0), 181);
    }

private:
    // One field set to a value the device takes, now and then an odd one.
    static void changeOneField(ProgramImage &p, QRandomGenerator &random)
    {
        // The four indexes are drawn before the case is chosen, even if that case does not use
        // them. Adding or reordering draws gives each seed of the table different programs.
        const int k = random.bounded(ProgramImage::OutputCount);
        const int i = random.bounded(ProgramImage::InputCount);
        const int b = random.bounded(ProgramImage::InputBandCount);
        const int ob = random.bounded(ProgramImage::OutputBandCount);
        // Both ends are included: bounded(n) stops at n - 1, so the + 1 lets pick(0, 1) return 1.
        const auto pick = [&](int min, int max) { return min + random.bounded(max - min + 1); };
        switch (random.bounded(16)) {
        case 0:
            p.setInputBand(i, b,
                           PeqBand{quint8(pick(0, 5)), quint8(pick(1, 121)), quint8(pick(0, 48)), quint8(pick(0, 72))});
            break;
        case 1:
            // Bytes 1 to 3 of a band are frequency, level and Q; the type at 0 is left out. The
            // range 1 to 48 suits all three, since frequency starts at 1 and level ends at 48.
            p.setByte(inputBandOffset(i, b) + pick(1, 3), quint8(pick(1, 48)));
            break;
        case 2:
            p.setInGain(i, pick(0, 205));
            break;
        case 3:
            p.setPeqOn(i, pick(0, 1));
            break;
        case 4:
            p.setInputLink(random.bounded(2) != 0);
            break;
        case 5:
            p.setInMute(i, pick(0, 1));
            break;
        case 6:
            p.setMasterDelay(i, quint32(pick(0, int(MaxDelaySteps))));
            break;
        case 7:
            p.setOutputBand(
                k, ob, PeqBand{quint8(pick(0, 5)), quint8(pick(1, 121)), quint8(pick(0, 48)), quint8(pick(0, 72))});
            break;
        case 8:
            p.setByte(outputBandOffset(k, ob) + pick(1, 3), quint8(pick(1, 48)));
            break;
        case 9: {
            // A group of outputs as the link dialog makes them.
            const int other = random.bounded(ProgramImage::OutputCount);
            // k and other can be the same output; the mask is then its own bit and k leaves its
            // group. For A and B it is 0x20 | 0x10 = 0x30.
            const int mask = ownLinkBit(k) | ownLinkBit(other);
            // Members take the new mask, and an output left behind by one of them returns to its
            // own bit. If A and C were linked as 0x28 and A now joins B, C's mask overlaps 0x30 in
            // 0x20, so C goes back to 0x08.
            for (int x = 0; x < ProgramImage::OutputCount; ++x)
                if (mask & ownLinkBit(x))
                    p.setLinkMask(x, mask);
                else if (p.linkMask(x) & mask)
                    p.setLinkMask(x, ownLinkBit(x));
            break;
        }
        case 10:
            p.setSource(k, pick(0, 2));
            break;
        case 11:
            p.setHpType(k, pick(0, 11));
            p.setHpFreqIndex(k, pick(0, 121));
            break;
        case 12:
            p.setLpType(k, pick(0, 11));
            // 122 is included because it turns the low-pass off; the high-pass index above ends at
            // 121.
            p.setLpFreqIndex(k, pick(1, 122));
            break;
        case 13:
            p.setOutGain(k, pick(0, 205));
            p.setLimiterIndex(k, pick(0, 53));
            break;
        case 14:
            p.setDelaySteps(k, quint32(pick(0, int(MaxDelaySteps))));
            p.setPhaseInverse(k, pick(0, 1));
            p.setOutputOn(k, pick(0, 1));
            break;
        case 15:
            // A new name makes a download necessary, so it is drawn in only about one of four
            // passes through this case.
            if (random.bounded(4) == 0)
                p.setProgramName("Random " + QByteArray::number(random.bounded(100)));
            else
                p.setInputSelectMode(pick(0, 4));
            break;
        }
    }
};

// The moc file is included below because the Q_OBJECT class is declared in this source file and
// not in a header.
QTEST_GUILESS_MAIN(TestParameterPlan)
#include "tst_parameterplan.moc"
