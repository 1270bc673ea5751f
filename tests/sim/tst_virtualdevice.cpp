#include "ProgramSide.h"

#include "DeviceFrames.h"
#include "VirtualDevice.h"

#include "link/ProgramFrameLayout.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

// Drives one device with a clock that moves 10 ms per call.
struct Line {
    explicit Line(int id = 1)
        : device(id)
    { }

    QByteArray send(const QByteArray &bytes)
    {
        now += 10;
        return joined(device.receive(bytes, now));
    }
    QByteArray idleFor(qint64 ms)
    {
        now += ms;
        return joined(device.idle(now));
    }
    static QByteArray joined(const QList<Answer> &answers)
    {
        QByteArray out;
        for (const Answer &a : answers)
            out += a.bytes;
        return out;
    }
    QStringList complaints()
    {
        QStringList out;
        for (const LogEntry &e : device.takeLog())
            if (e.kind == LogEntry::Complaint)
                out << e.text;
        return out;
    }
    const ProgramImage &current() const { return device.state().current; }

    VirtualDevice device;
    qint64 now = 0;
};

} // namespace

class TestVirtualDevice : public QObject
{
    Q_OBJECT

private slots:
    void wordsAreEchoed_data();
    void wordsAreEchoed();
    void framesForAnotherDeviceAreIgnored();
    void parameterCommandIsAppliedAndEchoed_data();
    void parameterCommandIsAppliedAndEchoed();
    void badParameterCommandIsNotEchoed_data();
    void badParameterCommandIsNotEchoed();
    void wholeBandCommands();
    void linkingInputsCopiesTheSelectedOne();
    void linkMaskOfFFollowsTheOthers();

    void downloadThenUploadGivesBackEveryField_data();
    void downloadThenUploadGivesBackEveryField();
    void uploadReplyEncodings();
    void badDownloadIsAskedForAgain_data();
    void badDownloadIsAskedForAgain();
    void downloadCutShortIsAskedForAgain();

    void slotDescriptions();
    void storeRecallDelete();
    void storeIntoZeroPicksAFreeSlotOrReportsFull();
    void protectionAndRecallLock();
    void refusedSlotCommands_data();
    void refusedSlotCommands();
    void nameInformationAndDeviceInformation();
    void panelLock();

    void faultSilent();
    void faultDropEvery();
    void faultTruncateAndGarble();
    void faultLateAndHangUp();
    void faultHangUpOnACommand();

    void frameSplitIntoSingleBytes();
    void newFrameAbandonsAnOpenOne();
    void partialFrameIsDroppedAfterAQuietGap();
    void nulAndHighBytes();
    void randomBytesNeverCrash_data();
    void randomBytesNeverCrash();
    void endlessStreamsStayBounded();
    void refusedInputIsCounted();
};

void TestVirtualDevice::wordsAreEchoed_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("hello") << 1 << QByteArray("(01hello") << QByteArray("(01hello");
    QTest::newRow("bye") << 1 << QByteArray("(01bye") << QByteArray("(01bye");
    QTest::newRow("hello as 07") << 7 << QByteArray("(07hello") << QByteArray("(07hello");
    QTest::newRow("hello as 50") << 50 << QByteArray("(50hello") << QByteArray("(50hello");
}

void TestVirtualDevice::wordsAreEchoed()
{
    QFETCH(int, id);
    QFETCH(QByteArray, frame);
    QFETCH(QByteArray, answer);
    Line line(id);
    QCOMPARE(line.send(frame), answer);
    const QByteArray meter = line.send(frame.left(3) + "ME");
    QCOMPARE(meter.size(), 52);
    QVERIFY(meter.startsWith(frame.left(3) + "M"));
}

void TestVirtualDevice::framesForAnotherDeviceAreIgnored()
{
    Line line(1);
    QCOMPARE(line.send("(02hello(02$0491000(02Q000"), QByteArray());
    QCOMPARE(line.current().outGain(1), 181);
    QCOMPARE(line.send("(01hello"), QByteArray("(01hello"));
    QVERIFY(line.complaints().isEmpty());
}

void TestVirtualDevice::parameterCommandIsAppliedAndEchoed_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("size");
    QTest::addColumn<uint>("value");

    QTest::newRow("input select") << QByteArray("$007002") << int(ImageOffset::inputSelectMode) << 1 << 2u;
    QTest::newRow("IN-1 band 5 frequency") << QByteArray("$022104069") << inputBandOffset(0, 4) + 1 << 1 << 69u;
    QTest::newRow("IN-2 band 11 level") << QByteArray("$023210048") << inputBandOffset(1, 10) + 2 << 1 << 48u;
    QTest::newRow("IN-1 band 1 Q") << QByteArray("$024100000") << inputBandOffset(0, 0) + 3 << 1 << 0u;
    QTest::newRow("IN-1 gain") << QByteArray("$0251170") << int(ImageOffset::inGain) << 1 << 170u;
    QTest::newRow("IN-2 gain Off") << QByteArray("$0252000") << ImageOffset::inGain + 1 << 1 << 0u;
    QTest::newRow("IN-2 PEQ on") << QByteArray("$0262001") << ImageOffset::peqOn + 1 << 1 << 1u;
    QTest::newRow("IN-1 mute") << QByteArray("$0271001") << int(ImageOffset::inMute) << 1 << 1u;
    QTest::newRow("IN-1 master delay max") << QByteArray("$0381131071") << masterDelayOffset(0) << 4 << 131071u;
    QTest::newRow("IN-2 master delay") << QByteArray("$0382000064") << masterDelayOffset(1) << 4 << 64u;
    QTest::newRow("D source IN_2") << QByteArray("$0403002") << outputOffset(3) + OutputField::source << 1 << 2u;
    QTest::newRow("A source MIX") << QByteArray("$0400000") << outputOffset(0) + OutputField::source << 1 << 0u;
    QTest::newRow("F high-pass type") << QByteArray("$0415011") << outputOffset(5) + OutputField::hpType << 1 << 11u;
    QTest::newRow("B high-pass Off") << QByteArray("$0421000") << outputOffset(1) + OutputField::hpFreqIndex << 1 << 0u;
    QTest::newRow("A low-pass type") << QByteArray("$0430010") << outputOffset(0) + OutputField::lpType << 1 << 10u;
    QTest::newRow("A low-pass 1 kHz") << QByteArray("$0440069") << outputOffset(0) + OutputField::lpFreqIndex << 1
                                      << 69u;
    QTest::newRow("C low-pass Off") << QByteArray("$0442122") << outputOffset(2) + OutputField::lpFreqIndex << 1
                                    << 122u;
    QTest::newRow("C band 2 +3 dB") << QByteArray("$047201030") << outputBandOffset(2, 1) + 2 << 1 << 30u;
    QTest::newRow("B band 3 Q") << QByteArray("$048102072") << outputBandOffset(1, 2) + 3 << 1 << 72u;
    QTest::newRow("E band 1 frequency") << QByteArray("$046400121") << outputBandOffset(4, 0) + 1 << 1 << 121u;
    QTest::newRow("B gain 0 dB") << QByteArray("$0491181") << outputOffset(1) + OutputField::outGain << 1 << 181u;
    QTest::newRow("F gain +12") << QByteArray("$0495205") << outputOffset(5) + OutputField::outGain << 1 << 205u;
    QTest::newRow("C limiter 0 dBFS") << QByteArray("$0502005") << outputOffset(2) + OutputField::limiterIndex << 1
                                      << 5u;
    QTest::newRow("E delay") << QByteArray("$0514010000") << outputOffset(4) + OutputField::delaySteps << 4 << 10000u;
    QTest::newRow("A inverse") << QByteArray("$0520001") << outputOffset(0) + OutputField::phaseInverse << 1 << 1u;
    QTest::newRow("D muted") << QByteArray("$0533000") << outputOffset(3) + OutputField::outputOn << 1 << 0u;
}

void TestVirtualDevice::parameterCommandIsAppliedAndEchoed()
{
    QFETCH(QByteArray, body);
    QFETCH(int, offset);
    QFETCH(int, size);
    QFETCH(uint, value);
    Line line(7);
    const QByteArray frame = "(07" + body;
    QCOMPARE(line.send(frame), frame);
    const ProgramImage &image = line.current();
    QCOMPARE(size == 4 ? image.u32(offset) : uint(image.byte(offset)), value);
    QVERIFY(line.device.takeStateChanged());
    QVERIFY(line.complaints().isEmpty());
}

void TestVirtualDevice::badParameterCommandIsNotEchoed_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("gain out of range") << QByteArray("$0491206");
    QTest::newRow("output channel 6") << QByteArray("$0496181");
    QTest::newRow("input channel 3") << QByteArray("$0253181");
    QTest::newRow("blank in a value") << QByteArray("$0491 81");
    QTest::newRow("sign in a value") << QByteArray("$0491-81");
    QTest::newRow("letter as channel") << QByteArray("$049A181");
    QTest::newRow("unknown code") << QByteArray("$0991181");
    QTest::newRow("not a code") << QByteArray("$0x91181");
    QTest::newRow("input select 5") << QByteArray("$007005");
    QTest::newRow("link switch 2") << QByteArray("$0201002");
    QTest::newRow("input band 12") << QByteArray("$022111069");
    QTest::newRow("output band 4") << QByteArray("$047003030");
    QTest::newRow("band level 49") << QByteArray("$023100049");
    QTest::newRow("frequency step 122") << QByteArray("$022100122");
    QTest::newRow("Q 73") << QByteArray("$048000073");
    QTest::newRow("band type 6") << QByteArray("$045000006069024046");
    QTest::newRow("master delay on both inputs") << QByteArray("$0380000100");
    QTest::newRow("master delay too long") << QByteArray("$0381131072");
    QTest::newRow("output delay too long") << QByteArray("$0510999999");
    QTest::newRow("low-pass 0") << QByteArray("$0440000");
    QTest::newRow("high-pass 122") << QByteArray("$0420122");
    QTest::newRow("limiter 54") << QByteArray("$0501054");
    QTest::newRow("source 3") << QByteArray("$0400003");
    QTest::newRow("polarity 2") << QByteArray("$0520002");
    QTest::newRow("link mask 0") << QByteArray("$054000016008004002");
    QTest::newRow("link mask 64") << QByteArray("$054064016008004002");
    QTest::newRow("unknown word") << QByteArray("hellO");
    QTest::newRow("program text of another slot") << QByteArray("P001");
}

void TestVirtualDevice::badParameterCommandIsNotEchoed()
{
    QFETCH(QByteArray, body);
    Line line;
    const ProgramImage before = line.current();
    QCOMPARE(line.send("(01" + body), QByteArray());
    line.idleFor(1000); // an unknown command is reported once the line is quiet
    QVERIFY(line.current() == before);
    QCOMPARE(line.complaints().size(), 1);
    // and the device still listens
    QCOMPARE(line.send("(01hello"), QByteArray("(01hello"));
}

void TestVirtualDevice::wholeBandCommands()
{
    Line line;
    QCOMPARE(line.send("(01$021003001069030040"), QByteArray("(01$021003001069030040"));
    const PeqBand band{1, 69, 30, 40};
    QCOMPARE(line.current().inputBand(0, 3), band);
    QCOMPARE(line.current().inputBand(1, 3), band); // "0" is both inputs
    QCOMPARE(line.send("(01$021210005121000072"), QByteArray("(01$021210005121000072"));
    QCOMPARE(line.current().inputBand(1, 10), (PeqBand{5, 121, 0, 72}));
    QCOMPARE(line.current().inputBand(0, 10), PeqBand{});
    QCOMPARE(line.send("(01$045502004001048000"), QByteArray("(01$045502004001048000"));
    QCOMPARE(line.current().outputBand(5, 2), (PeqBand{4, 1, 48, 0}));
    QCOMPARE(line.current().outputBand(4, 2), PeqBand{});
}

void TestVirtualDevice::linkingInputsCopiesTheSelectedOne()
{
    Line line;
    line.send("(01$021201003069040050");
    line.send("(01$0252150");
    line.send("(01$0262001");
    line.send("(01$0271001"); // mute is not part of the copy
    QCOMPARE(line.send("(01$0202001"), QByteArray("(01$0202001"));
    const ProgramImage &image = line.current();
    QVERIFY(image.inputLink());
    for (int b = 0; b < ProgramImage::InputBandCount; ++b)
        QCOMPARE(image.inputBand(0, b), image.inputBand(1, b));
    QCOMPARE(image.inGain(0), 150);
    QCOMPARE(image.peqOn(0), 1);
    QCOMPARE(image.inMute(0), 1);
    QCOMPARE(image.inMute(1), 0);

    line.send("(01$0250100"); // linked: both
    QCOMPARE(line.current().inGain(0), 100);
    QCOMPARE(line.current().inGain(1), 100);
    QCOMPARE(line.send("(01$0200000"), QByteArray("(01$0200000"));
    QVERIFY(!line.current().inputLink());
    QCOMPARE(line.current().inGain(1), 100);
}

void TestVirtualDevice::linkMaskOfFFollowsTheOthers()
{
    Line line;
    QCOMPARE(line.send("(01$054040016040004002"), QByteArray("(01$054040016040004002"));
    const int expected[6] = {40, 16, 40, 4, 2, 1};
    for (int k = 0; k < 6; ++k)
        QCOMPARE(line.current().linkMask(k), expected[k]);
    line.send("(01$054033016008004003");
    QCOMPARE(line.current().linkMask(5), 0x20 | 0x02 | 0x01); // with A and E
}

void TestVirtualDevice::downloadThenUploadGivesBackEveryField_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::newRow("start-up values") << 0u;
    for (quint32 seed = 1; seed <= 8; ++seed)
        QTest::newRow(qPrintable(QStringLiteral("random %1").arg(seed))) << seed;
}

void TestVirtualDevice::downloadThenUploadGivesBackEveryField()
{
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    ProgramImage sent;
    sent.setProgramId(1);
    if (seed != 0)
        sent = ProgramSide::randomImage(random);

    Line line(12);
    QCOMPARE(line.send(ProgramSide::downloadFrame(sent, "12")), QByteArray()); // taken in silence
    QVERIFY(line.complaints().isEmpty());
    const QByteArray reply = line.send("(12Q000");
    QCOMPARE(reply.size(), 1030);
    QVERIFY(reply.startsWith("(12Q"));

    // Fields the reply does not carry keep what the program had.
    ProgramImage back;
    back.setBytes(ImageOffset::headerReserved, sent.bytes(ImageOffset::headerReserved, 6));
    back.setBytes(ImageOffset::sysReserved, sent.bytes(ImageOffset::sysReserved, 8));
    QVERIFY(ProgramSide::decodeUpload(reply, &back));
    for (const FieldInfo &f : ProgramImage::rangedFields()) {
        const quint32 a = f.size == 4 ? sent.u32(f.offset) : sent.byte(f.offset);
        const quint32 b = f.size == 4 ? back.u32(f.offset) : back.byte(f.offset);
        QVERIFY2(a == b, qPrintable(QStringLiteral("%1: sent %2, got %3").arg(f.label()).arg(a).arg(b)));
    }
    QCOMPARE(back.toByteArray().toHex(), sent.toByteArray().toHex());
}

void TestVirtualDevice::uploadReplyEncodings()
{
    Line line;
    ProgramImage image;
    image.setByte(ImageOffset::recallLock, 1);
    image.setByte(ImageOffset::writeProtect, 0);
    QByteArray frame = ProgramSide::downloadFrame(image, "01");
    QCOMPARE(frame.mid(7, 4), QByteArray("FFFF")); // locked, not protected
    line.send(frame);
    QCOMPARE(line.current().byte(ImageOffset::recallLock), quint8(1));
    QCOMPARE(line.current().byte(ImageOffset::writeProtect), quint8(0));

    const QByteArray reply = line.send("(01Q000");
    QCOMPARE(reply.mid(11, 2), QByteArray("01")); // the device's program number stays
    QCOMPARE(reply.mid(13, 2), QByteArray("00")); // valid
    QCOMPARE(reply.mid(15, 2), QByteArray("FF")); // locked
    QCOMPARE(reply.mid(17, 2), QByteArray("FF")); // not protected
    // start-up opaque values 24, 68, 40 travel as 205 - 24, 68 + 1, 181 - 40
    QCOMPARE(reply.mid(308 + 4, 6), QByteArray("B5458D"));

    image.setByte(ImageOffset::recallLock, 0);
    image.setByte(ImageOffset::writeProtect, 1);
    frame = ProgramSide::downloadFrame(image, "01");
    QCOMPARE(frame.mid(7, 4), QByteArray("0000"));
    line.send(frame);
    const QByteArray second = line.send("(01Q000");
    QCOMPARE(second.mid(15, 4), QByteArray("0000")); // not locked, protected
}

void TestVirtualDevice::badDownloadIsAskedForAgain_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QByteArray>("replacement");

    QTest::newRow("no hex in the lock") << 7 << QByteArray("G0");
    QTest::newRow("no hex in the reserved header") << 11 << QByteArray(" 0");
    QTest::newRow("no hex in the system block") << 300 << QByteArray("0x");
    QTest::newRow("no hex in a delay") << 694 << QByteArray("0000000Z");
    QTest::newRow("no hex in output F") << 1020 << QByteArray("-1");
    QTest::newRow("sysFlag0 2") << 300 << QByteArray("02");
    QTest::newRow("input select 5") << 312 << QByteArray("05");
    QTest::newRow("IN-1 band type 6") << 472 << QByteArray("06");
    QTest::newRow("A link mask 0") << 710 << QByteArray("00");
    QTest::newRow("A gain 206") << 746 << QByteArray("CE");
    QTest::newRow("B limiter 54") << 762 + 36 + 2 << QByteArray("36");
    QTest::newRow("C delay 131072") << 814 + 40 << QByteArray("00020000");
}

void TestVirtualDevice::badDownloadIsAskedForAgain()
{
    QFETCH(int, position);
    QFETCH(QByteArray, replacement);
    Line line;
    const ProgramImage before = line.current();
    QByteArray frame = ProgramSide::downloadFrame(ProgramImage(), "01");
    frame.replace(position, replacement.size(), replacement);
    QCOMPARE(frame.size(), 1022);
    QCOMPARE(line.send(frame), QByteArray("(01P000"));
    QVERIFY(line.current() == before);
    QCOMPARE(line.complaints().size(), 1);
}

void TestVirtualDevice::downloadCutShortIsAskedForAgain()
{
    Line line;
    const ProgramImage before = line.current();
    const QByteArray frame = ProgramSide::downloadFrame(ProgramImage(), "01");
    QCOMPARE(line.send(frame.left(1021)), QByteArray());
    QCOMPARE(line.idleFor(50), QByteArray());
    QCOMPARE(line.idleFor(100), QByteArray("(01P000"));
    // a "(" inside the program text cuts the frame as well
    QByteArray withParenthesis = frame;
    withParenthesis[30] = '(';
    QCOMPARE(line.send(withParenthesis), QByteArray("(01P000"));
    QCOMPARE(line.send("(01hello"), QByteArray("(01hello"));
    QVERIFY(line.current() == before);
}

void TestVirtualDevice::slotDescriptions()
{
    Line line;
    QCOMPARE(line.send("(01I000"), QByteArray("(01e11"));
    QCOMPARE(line.send("(01I002"), QByteArray("(01e11"));
    QCOMPARE(line.send("(01I050"), QByteArray("(01e11"));
    const QByteArray factory = line.send("(01I001");
    QCOMPARE(factory.size(), 308);
    QCOMPARE(factory.left(7), QByteArray("(01I001"));
    QCOMPARE(factory.mid(13, 6), QByteArray("000000")); // valid, not locked, protected
    QCOMPARE(factory.mid(31, 21), padText("Factory Program", 21));
    QCOMPARE(factory.mid(52), line.current().programInfo());
}

void TestVirtualDevice::storeRecallDelete()
{
    Line line;
    line.send("(01J0002" + padText("Stage left", 21));
    line.send("(01$0491150");
    QCOMPARE(line.send("(01S007"), QByteArray("(01S007"));
    QCOMPARE(line.current().programId(), 7);
    const QByteArray described = line.send("(01I007");
    QCOMPARE(described.mid(31, 21), padText("Stage left", 21));
    QCOMPARE(described.mid(13, 6), QByteArray("0000FF")); // valid, not locked, not protected

    QCOMPARE(line.send("(01R001"), QByteArray("(01R001"));
    QCOMPARE(line.current().programId(), 1);
    QCOMPARE(line.current().outGain(1), 181);
    QCOMPARE(line.send("(01R007"), QByteArray("(01R007"));
    QCOMPARE(line.current().programId(), 7);
    QCOMPARE(line.current().outGain(1), 150);
    // the upload after a recall carries the recalled program
    QCOMPARE(line.send("(01Q000").mid(11, 2), QByteArray("07"));

    QCOMPARE(line.send("(01G007"), QByteArray("(01G007"));
    QCOMPARE(line.send("(01I007"), QByteArray("(01e11"));
    QCOMPARE(line.send("(01R007"), QByteArray()); // empty now
}

void TestVirtualDevice::storeIntoZeroPicksAFreeSlotOrReportsFull()
{
    Line line;
    line.send("(01S002");
    QCOMPARE(line.send("(01S000"), QByteArray("(01S003"));
    for (int n = 4; n <= 50; ++n)
        QCOMPARE(line.send("(01S000"), "(01S" + QByteArray::number(n).rightJustified(3, '0'));
    QCOMPARE(line.send("(01S000"), QByteArray("(01e12"));
    line.send("(01G020");
    QCOMPARE(line.send("(01S000"), QByteArray("(01S020"));
}

void TestVirtualDevice::protectionAndRecallLock()
{
    Line line;
    line.send("(01S005");
    QCOMPARE(line.send("(01W005D"), QByteArray("(01W005D"));
    QCOMPARE(line.send("(01I005").mid(17, 2), QByteArray("00"));
    QCOMPARE(line.send("(01Q000").mid(17, 2), QByteArray("00")); // the current program is slot 5
    QCOMPARE(line.send("(01G005"), QByteArray());                // protected: refused
    QCOMPARE(line.send("(01S005"), QByteArray());                // and not overwritten
    QCOMPARE(line.send("(01W005E"), QByteArray("(01W005E"));
    QCOMPARE(line.send("(01L005D"), QByteArray("(01L005D"));
    QCOMPARE(line.send("(01I005").mid(15, 4), QByteArray("FFFF")); // locked, not protected
    QCOMPARE(line.send("(01R005"), QByteArray("(01R005"));         // a locked slot is still recalled
    QCOMPARE(line.send("(01S005"), QByteArray("(01S005"));         // storing keeps the lock
    QCOMPARE(line.send("(01I005").mid(15, 2), QByteArray("FF"));
    QCOMPARE(line.send("(01L005E"), QByteArray("(01L005E"));
    QCOMPARE(line.send("(01G005"), QByteArray("(01G005"));
}

void TestVirtualDevice::refusedSlotCommands_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("describe 051") << QByteArray("I051");
    QTest::newRow("describe 0x1") << QByteArray("I0x1");
    QTest::newRow("recall 000") << QByteArray("R000");
    QTest::newRow("recall empty") << QByteArray("R030");
    QTest::newRow("store 001") << QByteArray("S001");
    QTest::newRow("store 099") << QByteArray("S099");
    QTest::newRow("delete 000") << QByteArray("G000");
    QTest::newRow("delete factory") << QByteArray("G001");
    QTest::newRow("unprotect factory") << QByteArray("W001E");
    QTest::newRow("lock factory") << QByteArray("L001D");
    QTest::newRow("lock empty") << QByteArray("L010D");
    QTest::newRow("protect with X") << QByteArray("W001X");
}

void TestVirtualDevice::refusedSlotCommands()
{
    QFETCH(QByteArray, body);
    Line line;
    const DeviceState before = line.device.state();
    QCOMPARE(line.send("(01" + body), QByteArray());
    QVERIFY(line.device.state() == before);
    QCOMPARE(line.complaints().size(), 1);
}

void TestVirtualDevice::nameInformationAndDeviceInformation()
{
    Line line;
    const QByteArray name = padText("Hall \xe9t\xe9", 21); // bytes above 127 are kept as they are
    QCOMPARE(line.send("(01J0002" + name), QByteArray("(01J0002"));
    QCOMPARE(line.current().programName(), name);
    const QByteArray info = padText("Line array, 4 boxes", 256);
    QCOMPARE(line.send("(01J0003" + info), QByteArray("(01J0003"));
    QCOMPARE(line.current().programInfo(), info);
    QCOMPARE(line.device.state().programSlots[1].image.programName(), padText("Factory Program", 21));

    const QByteArray x = line.send("(01X");
    QCOMPARE(x.size(), 260);
    QCOMPARE(x.left(4), QByteArray("(01X"));
    const QByteArray device = padText("Rack 2, left side", 256);
    QCOMPARE(line.send("(01Y" + device), QByteArray("(01Y"));
    QCOMPARE(line.send("(01X"), "(01X" + device);
    // a short text is not complete until the line goes quiet, and then dropped
    QCOMPARE(line.send("(01Yshort"), QByteArray());
    QCOMPARE(line.idleFor(200), QByteArray());
    QCOMPARE(line.send("(01X"), "(01X" + device);
}

void TestVirtualDevice::panelLock()
{
    Line line;
    QCOMPARE(line.send("(01K"), QByteArray("(01KE"));
    QCOMPARE(line.send("(01CD"), QByteArray("(01CD"));
    QCOMPARE(line.send("(01K"), QByteArray("(01KD"));
    QCOMPARE(line.send("(01CE"), QByteArray("(01CE"));
    QCOMPARE(line.send("(01K"), QByteArray("(01KE"));
    QCOMPARE(line.send("(01CX"), QByteArray());
}

void TestVirtualDevice::faultSilent()
{
    Line line;
    line.device.setFaults(Faults{.silent = true});
    QCOMPARE(line.send("(01hello(01$0491100(01ME(01Q000"), QByteArray());
    QCOMPARE(line.current().outGain(1), 100); // taken in, just never answered
    line.device.setFaults(Faults{});
    QCOMPARE(line.send("(01hello"), QByteArray("(01hello"));
}

void TestVirtualDevice::faultDropEvery()
{
    Line line;
    line.device.setFaults(Faults{.dropEvery = 3});
    QCOMPARE(line.send("(01$0490001"), QByteArray("(01$0490001"));
    QCOMPARE(line.send("(01$0491002"), QByteArray("(01$0491002"));
    QCOMPARE(line.send("(01$0492003"), QByteArray()); // the third is ignored ...
    QCOMPARE(line.current().outGain(2), 181);         // ... altogether
    QCOMPARE(line.send("(01$0492003"), QByteArray("(01$0492003"));
    QCOMPARE(line.send("(01hello"), QByteArray("(01hello"));
    QCOMPARE(line.send("(01hello"), QByteArray());
}

void TestVirtualDevice::faultTruncateAndGarble()
{
    Line line;
    line.device.setFaults(Faults{.truncate = true});
    QCOMPARE(line.send("(01hello"), QByteArray("(01hell"));
    QCOMPARE(line.send("(01Q000").size(), 1029);
    QCOMPARE(line.send("(01ME").size(), 51);

    line.device.setFaults(Faults{.garble = true});
    QCOMPARE(line.send("(01hello"), QByteArray("(01?ello"));
    const QByteArray reply = line.send("(01Q000");
    QCOMPARE(reply.size(), 1030);
    QCOMPARE(reply.left(4), QByteArray("(01?"));
    line.device.setFaults(Faults{.garble = true, .garbleAt = 100});
    QCOMPARE(line.send("(01bye"), QByteArray("(01by?"));
}

void TestVirtualDevice::faultLateAndHangUp()
{
    Line line;
    line.device.setFaults(Faults{.lateMs = 300, .hangUpAfter = 2});
    QList<Answer> answers = line.device.receive("(01hello(01ME", 0);
    QCOMPARE(answers.size(), 2);
    QCOMPARE(answers[0].delayMs, 300);
    QVERIFY(!answers[0].hangUpAfter);
    QVERIFY(answers[1].hangUpAfter);
    answers = line.device.receive("(01hello", 10);
    QVERIFY(!answers[0].hangUpAfter);
    line.device.restartLine(); // the terminal came back: counted afresh
    answers = line.device.receive("(01hello(01hello", 20);
    QVERIFY(!answers[0].hangUpAfter);
    QVERIFY(answers[1].hangUpAfter);
}

// The line drops when the command arrives, before any answer to it; other
// commands are answered as usual, and a frame for another device is no
// reason to hang up.
void TestVirtualDevice::faultHangUpOnACommand()
{
    Line line;
    line.device.setFaults(Faults{.hangUpOn = "I010"});
    QCOMPARE(line.send("(01I009").size(), 6);
    QCOMPARE(line.send("(02I010"), QByteArray());
    const QList<Answer> answers = line.device.receive("(01I010", 100);
    QCOMPARE(answers.size(), 1);
    QVERIFY(answers[0].bytes.isEmpty());
    QVERIFY(answers[0].hangUpAfter);
    QVERIFY(line.device.takeLog().constLast().text.contains(QLatin1String("hang-up-on")));
    QCOMPARE(line.device.faults().describe(), QStringLiteral("hangs up on I010"));
}

void TestVirtualDevice::frameSplitIntoSingleBytes()
{
    Line line;
    QByteArray out;
    const QByteArray stream = "(01$0491150(01hello" + ProgramSide::downloadFrame(ProgramImage(), "01") + "(01ME";
    for (char c : stream)
        out += line.send(QByteArray(1, c));
    QVERIFY(out.startsWith("(01$0491150(01hello(01M"));
    QCOMPARE(out.size(), 11 + 8 + 52);
    QCOMPARE(line.current().outGain(1), 181); // the download came after the gain
    QVERIFY(line.complaints().isEmpty());
}

void TestVirtualDevice::newFrameAbandonsAnOpenOne()
{
    Line line;
    QCOMPARE(line.send("(01$049(01hello"), QByteArray("(01hello"));
    QCOMPARE(line.send("(01hel(01hel(01hello"), QByteArray("(01hello"));
    QCOMPARE(line.send("(((((01bye"), QByteArray("(01bye"));
    QCOMPARE(line.send("(01hello!!!"), QByteArray("(01hello")); // the rest is not a frame
    QCOMPARE(line.send("(0"), QByteArray());
    QCOMPARE(line.send("1hello"), QByteArray("(01hello"));
    QVERIFY(!line.complaints().isEmpty());
}

void TestVirtualDevice::partialFrameIsDroppedAfterAQuietGap()
{
    Line line;
    line.device.receive("(01hel", 0);
    QCOMPARE(line.device.nextDeadline(), qint64(FrameAssembler::DefaultQuietGapMs));
    QVERIFY(line.device.receive("lo", 60).first().bytes == "(01hello"); // within the gap
    line.device.receive("(01hel", 100);
    QVERIFY(line.device.idle(150).isEmpty());
    QVERIFY(line.device.idle(200).isEmpty());
    QCOMPARE(line.complaints().size(), 1);
    QVERIFY(line.device.receive("lo", 300).isEmpty()); // too late: not a frame
    QCOMPARE(line.device.nextDeadline(), qint64(400));
}

void TestVirtualDevice::nulAndHighBytes()
{
    Line line;
    QCOMPARE(line.send(QByteArray("(01hel\0lo", 9)), QByteArray());
    QCOMPARE(line.send(QByteArray("(01$049\xb1\x31\x38\x31")), QByteArray());
    QCOMPARE(line.send(QByteArray("\0\0\xff\xfe(01bye", 10)), QByteArray("(01bye"));
    QCOMPARE(line.send(QByteArray("(\xff\xff hello")), QByteArray());
    QCOMPARE(line.current().outGain(1), 181);
    QVERIFY(line.complaints().size() >= 3);
}

void TestVirtualDevice::randomBytesNeverCrash_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<bool>("frameLike");
    for (quint32 seed = 1; seed <= 4; ++seed) {
        QTest::newRow(qPrintable(QStringLiteral("bytes %1").arg(seed))) << seed << false;
        QTest::newRow(qPrintable(QStringLiteral("frame pieces %1").arg(seed))) << seed << true;
    }
}

void TestVirtualDevice::randomBytesNeverCrash()
{
    QFETCH(quint32, seed);
    QFETCH(bool, frameLike);
    QRandomGenerator random(seed);
    // Pieces that look like frames make the assembler go deep; plain bytes
    // test the rest.
    static const QByteArray Pieces[]
        = {"(",  "(01",  "(02",  "$0", "49", "1", "181", "P000", "Q000", "hello",         "ME",
           "I0", "S000", "J000", "Y",  "X",  "C", "K",   "0",    "\xff", QByteArray(1, 0)};
    Line line;
    for (int round = 0; round < 2000; ++round) {
        QByteArray chunk;
        const int n = random.bounded(1, 64);
        for (int i = 0; i < n; ++i) {
            if (frameLike)
                chunk += Pieces[random.bounded(int(std::size(Pieces)))];
            else
                chunk += char(random.bounded(256));
        }
        for (const Answer &a : line.device.receive(chunk, line.now += random.bounded(0, 150)))
            QVERIFY(a.bytes.startsWith("(01"));
        line.device.idle(line.now);
        line.device.takeLog();
    }
    line.idleFor(1000);
    QCOMPARE(line.send("(01hello"), QByteArray("(01hello"));
    ProgramImage image = line.current();
    QVERIFY(!image.checkRanges()); // whatever was taken in was in range
}

void TestVirtualDevice::endlessStreamsStayBounded()
{
    Line line;
    const QByteArray block(64 * 1024, 'A');
    line.send("(01");
    for (int i = 0; i < 64; ++i) // 4 MB inside one would-be frame
        QCOMPARE(line.send(block), QByteArray());
    for (int i = 0; i < 64; ++i) // and 4 MB outside any frame
        QCOMPARE(line.send(block), QByteArray());
    const QList<LogEntry> log = line.device.takeLog();
    QVERIFY(log.size() <= VirtualDevice::MaxLogEntries);
    for (const LogEntry &e : log)
        QVERIFY(e.text.size() < 400);
    QCOMPARE(line.send("(01hello"), QByteArray("(01hello"));
    const QByteArray opens(100000, '(');
    QCOMPARE(line.send(opens + "01bye"), QByteArray("(01bye"));
    QVERIFY(line.device.takeLog().size() <= VirtualDevice::MaxLogEntries);
}

void TestVirtualDevice::refusedInputIsCounted()
{
    Line line;
    line.send("(01hello");
    line.send("(01$0491182");
    line.send("(01ME");
    line.idleFor(1000);
    QCOMPARE(line.device.refusedCount(), qint64(0));

    line.send("(01$0491206"); // a value out of range
    line.send("xyz");         // bytes outside a frame
    line.send("(01hel");      // cut short ...
    line.idleFor(1000);       // ... and dropped
    line.send("(01hellO");    // no command
    line.idleFor(1000);
    QCOMPARE(line.device.refusedCount(), qint64(4));
    // Reading the log does not forget them, and good frames add nothing.
    QCOMPARE(line.complaints().size(), 4);
    line.send("(01bye");
    QCOMPARE(line.device.refusedCount(), qint64(4));
}

QTEST_GUILESS_MAIN(TestVirtualDevice)
#include "tst_virtualdevice.moc"
