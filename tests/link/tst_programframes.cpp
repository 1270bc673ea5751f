/*
 * Checks the two text frames that carry a whole program: the download built from an image and the
 * upload reply decoded into one. Apart from the name and info text, bytes travel as two hex digits
 * and delays as eight, and the shared fields lie 8 characters later in the 1030-character reply
 * than in the 1022-character download. Literal offsets and positions fix the layout, and damaged
 * replies show that a bad field is reported without disturbing its neighbours. Image bytes that an
 * upload leaves alone must survive decoding.
 */
#include "FakeDevice.h"

#include "link/ProgramFrameLayout.h"
#include "link/ProgramFrames.h"

#include "model/ProgramImage.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

QByteArray hex2(int v)
{
    // Upper case and zero fill match the frame: 5 gives 05 and 205 gives CD. rightJustified() pads
    // but does not shorten, so v must stay within 0 to 255.
    return QByteArray::number(v, 16).toUpper().rightJustified(2, '0');
}

QByteArray deviceReply(const ProgramImage &image, const QByteArray &id, int programId)
{
    return FakeDevice::uploadReply(image, id, programId);
}

// Every field set to some in-range value other than its start-up value.
ProgramImage busyImage()
{
    ProgramImage image;
    int n = 0;
    for (const FieldInfo &f : ProgramImage::rangedFields()) {
        const quint32 span = f.max - f.min + 1;
        // The counter spreads the values: the first field gets min + 3 % span, the second min + 10
        // % span, which is 3 and 10 for a range of 0 to 48. The modulo keeps the result at or
        // below max.
        const quint32 v = f.min + quint32(n++ * 7 + 3) % span;
        if (f.size == 4)
            image.setU32(f.offset, v);
        else
            image.setByte(f.offset, quint8(v));
    }
    // The id in a reply comes from deviceReply()'s own argument, so the round trip passes 17 there
    // as well to get equal images.
    image.setProgramId(17);
    image.setByte(ImageOffset::programValid, 1);
    image.setByte(ImageOffset::recallLock, 1);
    image.setByte(ImageOffset::writeProtect, 1);
    image.setProgramName("Main hall, left");
    // The \xe9 bytes lie above 0x7F and would change if the text were converted between encodings
    // on the way.
    image.setProgramInfo("Installed 2024 \xe9t\xe9");
    for (int i = 0; i < 2; ++i) {
        image.setInGain(i, 100 + i);
        image.setInMute(i, 1 - i);
        image.setMasterDelay(i, 0x12345 + i);
    }
    // In spite of their names, the reserved input bytes are carried by the upload.
    // isKeptByUpload() therefore does not list them, and the round trip compares them with what
    // was sent.
    image.setByte(ImageOffset::inReserved1, 0x5A);
    for (int i = 0; i < 18; ++i)
        image.setByte(ImageOffset::inReserved2 + i, quint8(0xC0 + i));
    return image;
}

// The bytes the upload leaves alone.
bool isKeptByUpload(int offset)
{
    if (offset >= ImageOffset::headerReserved && offset < ImageOffset::programName)
        return true;
    // These are offsets 294 to 301. A download sends them, but the copy in the reply is not read,
    // so the image keeps its own.
    if (offset >= ImageOffset::sysReserved && offset < ImageOffset::sysReserved + 8)
        return true;
    // This test has to come before the one for the outputs: the trailer lies behind the last
    // output record, and the modulo below would take its bytes for fields of another record.
    if (offset >= ImageOffset::imageTrailer)
        return true;
    if (offset >= ImageOffset::outputs) {
        // A record has 28 image bytes, of which the first 26 go into the frame as 52 characters.
        // Offset 521 gives (521 - 492) % 28 = 1, the source of output B.
        const int inRecord = (offset - ImageOffset::outputs) % OutputField::size;
        return inRecord >= OutputField::outReserved;
    }
    return false;
}

ProgramImage imageWithOwnReservedBytes()
{
    // The fill values run from 0x30 to 0x57 and differ between neighbours, so a byte that was
    // moved or cleared shows up in a comparison.
    ProgramImage image;
    for (int offset = 0; offset < ProgramImage::Size; ++offset)
        if (isKeptByUpload(offset))
            image.setByte(offset, quint8(0x30 + offset % 40));
    return image;
}

struct FieldSpan {
    // Counts in the upload reply, with the shift against the download already added.
    int position;
    int digits;
    // One offset for a field of two digits, four for a delay of eight.
    QList<int> offsets;
};

// Every hex field of the reply's shared part with the image bytes it fills.
QList<FieldSpan> sharedFields()
{
    using namespace ProgramFrameLayout;
    QList<FieldSpan> spans;
    for (const ByteRun &run : byteRuns())
        for (int i = 0; i < run.count; ++i) {
            // The stride spaces a run's bytes in the image, while in the frame they follow each
            // other without a gap, two characters per byte.
            const int offset = run.offset + i * run.stride;
            // The reply's copy of these bytes is not read, so damage there raises no issue, and
            // aBadFieldTouchesOnlyItself() would wait for one in vain.
            if (offset >= ImageOffset::sysReserved && offset < ImageOffset::sysReserved + 8)
                continue;
            spans.append({run.position + UploadShift + 2 * i, 2, {offset}});
        }
    for (const WordField &w : wordFields())
        spans.append({w.position + UploadShift, 8, {w.offset, w.offset + 1, w.offset + 2, w.offset + 3}});
    return spans;
}

} // namespace

class TestProgramFrames : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void downloadOfStartUpImage()
    {
        const ProgramImage image;
        const QByteArray frame = buildDownloadFrame(image, "07");
        // The sections add up: 7 characters of address and command, 4 of flags, 12 reserved, 21 of
        // name and 256 of info reach 300; the system bytes end at 330, and the inputs with their
        // delays at 710. Six outputs of 52 characters each then end at 1022.
        QCOMPARE(frame.size(), 1022);
        QCOMPARE(frame.left(7), QByteArray("(07P000"));
        QCOMPARE(frame.mid(7, 4), QByteArray("00FF")); // not locked, not protected
        QCOMPARE(frame.mid(11, 12), QByteArray("202020202020"));
        QCOMPARE(frame.mid(23, 21), QByteArray(21, '.'));
        QCOMPARE(frame.mid(44, 256), QByteArray(256, '.'));
        QCOMPARE(frame.mid(300, 30), QByteArray("000118442800040000000000000000"));
        QCOMPARE(frame.mid(330, 8), QByteArray("01010000"));
        QCOMPARE(frame.mid(648, 4), QByteArray("B5B5"));
        QCOMPARE(frame.mid(694, 16), QByteArray(16, '0'));
        // In order: link mask, source, high-pass type and frequency, low-pass type and frequency,
        // three bands of type, frequency, level and Q, then gain, limiter, delay, polarity and on.
        // That makes 26 bytes. B5 is a gain of 181.
        const QByteArray outputA = "20"
                                   "01"
                                   "00"
                                   "01"
                                   "00"
                                   "45"
                                   "0045182E"
                                   "0045182E"
                                   "0045182E"
                                   "B5"
                                   "00"
                                   "00000000"
                                   "00"
                                   "01";
        QCOMPARE(frame.mid(710, 52), outputA);
        QCOMPARE(frame.mid(970, 4), QByteArray("0102")); // F: own bit 0x01, source IN-2
    }

    void downloadPositions_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("position");
        // Offsets and positions are plain numbers, so a layout constant that moves makes a row
        // fail instead of moving the expectation along with it.
        QTest::newRow("sysFlag0") << 287 << 0x01 << 300;
        QTest::newRow("inputSelectMode") << 293 << 0x03 << 312;
        QTest::newRow("sysReserved first") << 294 << 0xAB << 314;
        QTest::newRow("sysReserved last") << 301 << 0xCD << 328;
        QTest::newRow("inFlagB IN-2") << 305 << 0x01 << 336;
        QTest::newRow("inTable IN-1 value 1") << 306 << 0x30 << 338;
        // The image interleaves the two inputs, the frame does not. IN-2's 31 values lie at each
        // second offset from 307 to 367, but in the frame they follow IN-1's block as adjoining
        // pairs from 400 to 460.
        QTest::newRow("inTable IN-2 value 1") << 307 << 0x2F << 400;
        QTest::newRow("inTable IN-2 value 31") << 367 << 0x11 << 460;
        QTest::newRow("inValueC IN-1") << 368 << 0xCD << 462;
        QTest::newRow("inputLink") << 370 << 0x01 << 466;
        QTest::newRow("peqOn IN-2") << 372 << 0x01 << 470;
        QTest::newRow("IN-1 band 1 type") << 373 << 0x05 << 472;
        QTest::newRow("IN-2 band 11 Q") << 460 << 0x48 << 646;
        QTest::newRow("inGain IN-2") << 462 << 0xCD << 650;
        QTest::newRow("inReserved last") << 483 << 0xEE << 692;
        QTest::newRow("output B linkMask") << 520 << 0x3F << 762;
        // Output C starts two records after 710, and its limiter is byte 19 of the record, 38
        // characters further on: position 852.
        QTest::newRow("output C limiter") << 567 << 0x35 << 710 + 104 + 38;
        QTest::newRow("output F on") << 657 << 0x00 << 1020;
    }

    void downloadPositions()
    {
        QFETCH(int, offset);
        QFETCH(int, value);
        QFETCH(int, position);
        ProgramImage image;
        image.setByte(offset, quint8(value));
        const QByteArray frame = buildDownloadFrame(image, "01");
        QCOMPARE(frame.mid(position, 2), hex2(value));
        QCOMPARE(frame.size(), 1022);
    }

    void downloadDelaysAndFlags()
    {
        ProgramImage image;
        image.setMasterDelay(0, 0x0001FFFF);
        // A master delay may use all 32 bits, and its highest digits go first. It is not held to
        // the limit of 131071 that output delays have.
        image.setMasterDelay(1, 0xABCDEF01);
        image.setDelaySteps(5, 131071);
        image.setByte(ImageOffset::recallLock, 1);
        image.setByte(ImageOffset::writeProtect, 1);
        // The length is given because the constructor would otherwise stop at the NUL. The B
        // behind it must still reach the frame.
        image.setProgramName(QByteArray("A\0B", 3));
        const QByteArray frame = buildDownloadFrame(image, "50");
        QCOMPARE(frame.mid(694, 8), QByteArray("0001FFFF"));
        QCOMPARE(frame.mid(702, 8), QByteArray("ABCDEF01"));
        QCOMPARE(frame.mid(710 + 5 * 52 + 40, 8), QByteArray("0001FFFF"));
        // The flags have opposite senses: a set recallLock goes out as FF, a set writeProtect as
        // 00. The start-up frame has 00FF in this place.
        QCOMPARE(frame.mid(7, 4), QByteArray("FF00"));
        QCOMPARE(frame.mid(23, 3), QByteArray("A\0B", 3)); // the name goes as stored
        QCOMPARE(frame.size(), 1022);
    }

    void roundTripKeepsEveryField()
    {
        const ProgramImage sent = busyImage();
        const QByteArray reply = deviceReply(sent, "07", 17);
        QCOMPARE(reply.size(), 1030);

        // Starting from an image with its own reserved bytes lets the loop check both rules: kept
        // offsets equal before, the others equal sent. The frames compared at the end start at
        // 330, because received also keeps its own system bytes, which a download sends at 314 to
        // 329.
        ProgramImage received = imageWithOwnReservedBytes();
        const ProgramImage before = received;
        const UploadDecode result = decodeUpload(reply, received);
        QVERIFY(!result.dataError);
        QVERIFY(result.issues.isEmpty());
        for (int offset = 0; offset < ProgramImage::Size; ++offset) {
            const quint8 expected = isKeptByUpload(offset) ? before.byte(offset) : sent.byte(offset);
            QVERIFY2(received.byte(offset) == expected, qPrintable(QStringLiteral("offset %1").arg(offset)));
        }
        // And what goes back to the device is what came from it.
        QCOMPARE(buildDownloadFrame(received, "07").mid(330), buildDownloadFrame(sent, "07").mid(330));
    }

    void headerFlags_data()
    {
        QTest::addColumn<QByteArray>("valid");
        QTest::addColumn<QByteArray>("lock");
        QTest::addColumn<QByteArray>("protect");
        QTest::addColumn<int>("validValue");
        QTest::addColumn<int>("lockValue");
        QTest::addColumn<int>("protectValue");
        QTest::newRow("all 00") << QByteArray("00") << QByteArray("00") << QByteArray("00") << 1 << 0 << 1;
        QTest::newRow("all FF") << QByteArray("FF") << QByteArray("FF") << QByteArray("FF") << 0 << 1 << 0;
        // In these three fields only the text 00 stands out; garbage counts like FF. That gives
        // not valid, locked and not protected, with no error reported.
        QTest::newRow("garbage") << QByteArray("\0\0", 2) << QByteArray("0 ") << QByteArray("\xff\xff") << 0 << 1 << 0;
    }

    void headerFlags()
    {
        QFETCH(QByteArray, valid);
        QFETCH(QByteArray, lock);
        QFETCH(QByteArray, protect);
        QFETCH(int, validValue);
        QFETCH(int, lockValue);
        QFETCH(int, protectValue);
        QByteArray reply = deviceReply(ProgramImage(), "07", 3);
        // The flags follow the program id, which takes positions 11 and 12. Each replacement is
        // two bytes long, so later fields stay in place.
        reply.replace(13, 2, valid);
        reply.replace(15, 2, lock);
        reply.replace(17, 2, protect);
        ProgramImage image;
        const UploadDecode result = decodeUpload(reply, image);
        QVERIFY(!result.dataError); // these fields take any text
        QCOMPARE(int(image.byte(ImageOffset::programValid)), validValue);
        QCOMPARE(int(image.byte(ImageOffset::recallLock)), lockValue);
        QCOMPARE(int(image.byte(ImageOffset::writeProtect)), protectValue);
        QCOMPARE(image.programId(), 3);
    }

    void programIdAboveFiftyIsKeptAndReported()
    {
        ProgramImage sent = busyImage();
        ProgramImage image;
        // 0x33 is 51, one above the limit. The value is stored as it came and reported with kept
        // set, unlike other fields, where a value out of range is replaced. Only the displayed
        // text becomes XX.
        const UploadDecode result = decodeUpload(deviceReply(sent, "07", 0x33), image);
        QVERIFY(result.dataError);
        QCOMPARE(result.issues.size(), 1);
        QCOMPARE(result.issues[0].field, QStringLiteral("programId"));
        QVERIFY(result.issues[0].kept);
        QCOMPARE(image.programId(), 51);
        QCOMPARE(image.programIdText(), QStringLiteral("XX"));
        // Every other field is still loaded.
        QCOMPARE(image.bytes(ImageOffset::programName, 21), sent.programName());
        QCOMPARE(image.outputBand(5, 2), sent.outputBand(5, 2));
        QCOMPARE(image.delaySteps(3), sent.delaySteps(3));
    }

    void programIdNotHexShowsXX()
    {
        QByteArray reply = deviceReply(ProgramImage(), "07", 5);
        reply.replace(11, 2, "G5");
        ProgramImage image;
        const UploadDecode result = decodeUpload(reply, image);
        QVERIFY(result.dataError);
        // Without hex digits there is no number to keep, so the id becomes 255, which is also
        // shown as XX.
        QCOMPARE(image.programId(), 255);
        QCOMPARE(image.programIdText(), QStringLiteral("XX"));
    }

    void rangesAndConversions_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("dataError");

        // sysValueA is stored as 205 minus the received value, so 0 and 205 change places. 206 is
        // out of range and is taken as 0 before the conversion, which gives 205.
        QTest::newRow("sysValueA 0") << 312 << QByteArray("00") << 289 << 205 << false;
        QTest::newRow("sysValueA 205") << 312 << QByteArray("CD") << 289 << 0 << false;
        QTest::newRow("sysValueA 206") << 312 << QByteArray("CE") << 289 << 205 << true;
        // sysValueB is stored one lower than received, so 1 to 121 becomes 0 to 120. A bad value
        // also ends as 0, and only the issue tells it from a received 1.
        QTest::newRow("sysValueB 1") << 314 << QByteArray("01") << 290 << 0 << false;
        QTest::newRow("sysValueB 121") << 314 << QByteArray("79") << 290 << 120 << false;
        QTest::newRow("sysValueB 00") << 314 << QByteArray("00") << 290 << 0 << true;
        QTest::newRow("sysValueB 122") << 314 << QByteArray("7A") << 290 << 0 << true;
        QTest::newRow("sysValueB not hex") << 314 << QByteArray("x1") << 290 << 0 << true;
        // Stored as 181 minus the received value: B5 is 181 and gives 0, while the rejected 182 is
        // taken as 0 and gives 181.
        QTest::newRow("sysValueC 181") << 316 << QByteArray("B5") << 291 << 0 << false;
        QTest::newRow("sysValueC 182") << 316 << QByteArray("B6") << 291 << 181 << true;
        QTest::newRow("sysFlag1 2") << 310 << QByteArray("02") << 288 << 0 << true;
        QTest::newRow("inputSelectMode 5") << 320 << QByteArray("05") << 293 << 0 << true;
        QTest::newRow("inValueC 206") << 470 << QByteArray("CE") << 368 << 181 << true;
        QTest::newRow("inTable 49") << 346 << QByteArray("31") << 306 << 0 << true;
        // Too high a band frequency becomes 1, but 0 passes without an issue. An image loaded from
        // a device can therefore hold a band frequency of 0.
        QTest::newRow("band frequency 122 -> 1") << 482 << QByteArray("7A") << 374 << 1 << true;
        QTest::newRow("band frequency 0 kept") << 482 << QByteArray("00") << 374 << 0 << false;
        QTest::newRow("band level 49") << 484 << QByteArray("31") << 375 << 0 << true;
        QTest::newRow("band Q 73") << 486 << QByteArray("49") << 376 << 0 << true;
        // An input gain takes two hex digits of whatever value and falls back to 181 only when
        // they cannot be read. An output gain above 205 is reported and becomes 0.
        QTest::newRow("inGain any value") << 656 << QByteArray("FF") << 461 << 255 << false;
        QTest::newRow("inGain not hex") << 656 << QByteArray("\0\0", 2) << 461 << 181 << true;
        QTest::newRow("inMute lower-case hex") << 662 << QByteArray("0a") << 464 << 10 << false;
        QTest::newRow("linkMask 0") << 718 << QByteArray("00") << 492 << 1 << true;
        QTest::newRow("linkMask 64") << 718 << QByteArray("40") << 492 << 1 << true;
        QTest::newRow("source 3") << 720 << QByteArray("03") << 493 << 0 << true;
        QTest::newRow("hpFreqIndex 122") << 724 << QByteArray("7A") << 495 << 0 << true;
        QTest::newRow("lpFreqIndex 0") << 728 << QByteArray("00") << 497 << 1 << true;
        // 122 is valid only for the low-pass, where it means off; the same value is refused for
        // the high-pass two rows up.
        QTest::newRow("lpFreqIndex 122 off") << 728 << QByteArray("7A") << 497 << 122 << false;
        QTest::newRow("output band frequency 200") << 732 << QByteArray("C8") << 499 << 1 << true;
        QTest::newRow("outGain 206") << 754 << QByteArray("CE") << 510 << 0 << true;
        QTest::newRow("limiter 54") << 756 << QByteArray("36") << 511 << 0 << true;
        QTest::newRow("phase 2") << 766 << QByteArray("02") << 516 << 0 << true;
        // Both characters must be hex digits. A number parser that skips blanks or accepts a sign
        // would read 1 from this text and from the next.
        QTest::newRow("output on space") << 768 << QByteArray(" 1") << 517 << 0 << true;
        QTest::newRow("output on sign") << 768 << QByteArray("+1") << 517 << 0 << true;
    }

    void rangesAndConversions()
    {
        QFETCH(int, position);
        QFETCH(QByteArray, text);
        QFETCH(int, offset);
        QFETCH(int, stored);
        QFETCH(bool, dataError);
        QByteArray reply = deviceReply(ProgramImage(), "07", 1);
        reply.replace(position, 2, text);
        QCOMPARE(reply.size(), 1030);
        ProgramImage image;
        const UploadDecode result = decodeUpload(reply, image);
        QCOMPARE(int(image.byte(offset)), stored);
        QCOMPARE(result.dataError, dataError);
        if (dataError) {
            QCOMPARE(result.issues.size(), 1);
            QCOMPARE(result.issues[0].position, position);
            // The issue reports the value that went into the image, not the one received, and its
            // position counts in the reply.
            QCOMPARE(result.issues[0].stored, quint32(stored));
        }
    }

    void delays_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("offset");
        QTest::addColumn<quint32>("stored");
        QTest::addColumn<bool>("dataError");
        QTest::newRow("master delay any value") << 702 << QByteArray("FFFFFFFF") << 484 << 0xFFFFFFFFu << false;
        QTest::newRow("master delay not hex") << 710 << QByteArray("0000000Z") << 488 << 0u << true;
        QTest::newRow("output delay max") << 758 << QByteArray("0001FFFF") << 512 << 131071u << false;
        // 131071 is 0x1FFFF, so 0x20000 is the first value above the limit. It becomes 0 and is
        // not cut down to the maximum.
        QTest::newRow("output delay too long") << 758 << QByteArray("00020000") << 512 << 0u << true;
        QTest::newRow("output delay NUL") << 758 << QByteArray("0001\0FFF", 8) << 512 << 0u << true;
    }

    void delays()
    {
        QFETCH(int, position);
        QFETCH(QByteArray, text);
        QFETCH(int, offset);
        QFETCH(quint32, stored);
        QFETCH(bool, dataError);
        QByteArray reply = deviceReply(ProgramImage(), "07", 1);
        reply.replace(position, 8, text);
        ProgramImage image;
        QCOMPARE(decodeUpload(reply, image).dataError, dataError);
        QCOMPARE(image.u32(offset), stored);
    }

    void correctedValuesAreWhatTheNextDownloadSends()
    {
        QByteArray reply = deviceReply(ProgramImage(), "07", 1);
        reply.replace(756, 2, "36"); // limiter of output A: 54
        reply.replace(482, 2, "7A"); // frequency of IN-1 band 1: 122
        ProgramImage image;
        QVERIFY(decodeUpload(reply, image).dataError);
        const QByteArray frame = buildDownloadFrame(image, "07");
        // The reply runs 8 characters ahead of the download, so 756 becomes 748, the limiter of
        // output A at 710 + 38. The image holds the corrected value, and the bad one does not go
        // back to the device.
        QCOMPARE(frame.mid(756 - 8, 2), QByteArray("00"));
        QCOMPARE(frame.mid(482 - 8, 2), QByteArray("01"));
    }

    void reservedBytesSurvive()
    {
        ProgramImage image = imageWithOwnReservedBytes();
        const ProgramImage before = image;
        QByteArray reply = deviceReply(busyImage(), "07", 1);
        // 19 is the reserved part of the header, at 11 in the download plus 8. The decode result
        // is not looked at, since the test is only about the kept bytes.
        reply.replace(19, 12, "ZZZZZZZZZZZZ");
        reply.replace(322, 16, "0123456789ABCDEF"); // the device's reserved system bytes: not read
        decodeUpload(reply, image);
        for (int offset = 0; offset < ProgramImage::Size; ++offset)
            if (isKeptByUpload(offset))
                QCOMPARE(image.byte(offset), before.byte(offset));
    }

    void aBadFieldTouchesOnlyItself()
    {
        const ProgramImage sent = busyImage();
        const QByteArray clean = deviceReply(sent, "07", 9);
        // The same reply decoded without damage serves as the yardstick, so a difference can come
        // only from the poisoned field.
        ProgramImage reference;
        QVERIFY(!decodeUpload(clean, reference).dataError);

        // Letters that are not hex, NULs, bytes above 0x7F and the character that opens a frame.
        // Each text has at least 8 characters and is cut to the field's 2 or 8, so the reply keeps
        // its length and the later fields their places.
        const QList<QByteArray> poisons{QByteArray(8, 'Z'), QByteArray(8, '\0'), QByteArray(8, '\xff'),
                                        QByteArray("(((((((((")};
        for (const FieldSpan &span : sharedFields()) {
            for (const QByteArray &poison : poisons) {
                QByteArray reply = clean;
                reply.replace(span.position, span.digits, poison.left(span.digits));
                QCOMPARE(reply.size(), 1030);
                ProgramImage image;
                const UploadDecode result = decodeUpload(reply, image);
                QVERIFY(result.dataError);
                QCOMPARE(result.issues.size(), 1);
                QCOMPARE(result.issues[0].position, span.position);
                QVERIFY(result.issues[0].notHex);
                for (int offset = 0; offset < ProgramImage::Size; ++offset) {
                    // The damaged field itself may change; rangesAndConversions() and delays()
                    // check what it falls back to.
                    if (span.offsets.contains(offset))
                        continue;
                    QVERIFY2(
                        image.byte(offset) == reference.byte(offset),
                        qPrintable(QStringLiteral("field at %1 changed offset %2").arg(span.position).arg(offset)));
                }
            }
        }
    }

    void anyLengthAnyBytes()
    {
        // The fixed seed makes all 300 rounds repeatable. Lengths run from 0 to 2199 and so cover
        // empty, cut and overlong replies.
        QRandomGenerator random(4711);
        const QByteArray clean = deviceReply(busyImage(), "07", 2);
        for (int round = 0; round < 300; ++round) {
            const int length = int(random.bounded(2200));
            QByteArray reply(length, '\0');
            for (char &c : reply)
                c = char(random.bounded(256));
            // In each third round the noise is replaced by a clean reply cut to the drawn length.
            // From 1030 on it stays whole, as left() returns no more than there is.
            if (round % 3 == 0) // mostly sound replies with a few bad bytes
                reply = clean.left(length);
            ProgramImage image = imageWithOwnReservedBytes();
            const ProgramImage before = image;
            const UploadDecode result = decodeUpload(reply, image);
            for (int offset = 0; offset < ProgramImage::Size; ++offset)
                if (isKeptByUpload(offset))
                    QCOMPARE(image.byte(offset), before.byte(offset));
            // A short reply lacks at least one field and must be reported. Nothing is asked of
            // longer ones, because clean replies and pure noise are both among them.
            if (length < 1030)
                QVERIFY(result.dataError);
        }
    }

    void longerReplyCountsFirst1030()
    {
        const ProgramImage sent = busyImage();
        ProgramImage a;
        ProgramImage b;
        const QByteArray reply = deviceReply(sent, "07", 4);
        // The tail must neither raise an error nor change a field; the second image, decoded
        // without it, is there for comparison.
        QVERIFY(!decodeUpload(reply + "GARBAGE\0\xff", a).dataError);
        decodeUpload(reply, b);
        QCOMPARE(a, b);
    }
};

QTEST_GUILESS_MAIN(TestProgramFrames)
#include "tst_programframes.moc"
