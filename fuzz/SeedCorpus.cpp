// Writes the seed corpus of the fuzz harnesses: a few valid inputs of each
// kind, and a few near misses. Run from the source tree:
//   build-fuzz/fuzz/corvane_fuzz_seeds fuzz/corpus

#include "link/ProgramFrameLayout.h"
#include "link/ProgramFrames.h"
#include "model/ProgramImage.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>

#include <algorithm>
#include <cstdio>

namespace {

QDir root;

void put(const char *harness, const char *name, const QByteArray &bytes)
{
    root.mkpath(QLatin1String(harness));
    QFile f(root.filePath(QLatin1String(harness) + QLatin1Char('/') + QLatin1String(name)));
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s/%s\n", harness, name);
        std::exit(1);
    }
}

QByteArray hex2(int v)
{
    return QByteArray::number(v & 0xFF, 16).toUpper().rightJustified(2, '0');
}

ProgramImage startUp()
{
    ProgramImage image;
    image.resetToDefaults();
    return image;
}

// Something in every kind of field, all in range.
ProgramImage busy()
{
    ProgramImage p = startUp();
    p.setProgramId(23);
    p.setByte(ImageOffset::recallLock, 1);
    p.setProgramName("Hall 3 / Balcony-Left");
    p.setProgramInfo("Delay towers +4.5 ms; subs cardioid");
    p.setByte(ImageOffset::sysValueA, 200);
    p.setByte(ImageOffset::sysValueB, 120);
    p.setInputSelectMode(2);
    p.setInputLink(true);
    p.setPeqOn(0, 1);
    p.setInGain(1, 150);
    p.setMasterDelay(1, 131071);
    for (int b = 0; b < ProgramImage::InputBandCount; ++b)
        p.setInputBand(0, b, PeqBand{quint8(b % 6), quint8(10 * b + 1), quint8(4 * b), quint8(6 * b)});
    for (int k = 0; k < ProgramImage::OutputCount; ++k) {
        p.setLinkMask(k, k < 2 ? 0x30 : ownLinkBit(k));
        p.setHpType(k, 2 * k);
        p.setHpFreqIndex(k, 10 * k + 5);
        p.setLpType(k, 11 - k);
        p.setLpFreqIndex(k, 122 - 9 * k);
        p.setOutputBand(k, 1, PeqBand{quint8(k % 6), quint8(20 * k + 1), quint8(48 - 8 * k), quint8(12 * k)});
        p.setOutGain(k, 205 - 30 * k);
        p.setLimiterIndex(k, 9 * k);
        p.setDelaySteps(k, quint32(20000 * k));
        p.setByte(outputOffset(k) + OutputField::phaseInverse, k % 2);
    }
    return p;
}

// The trailer steers which graph view the config-file harness draws.
ProgramImage withView(ProgramImage image, int page, int output, int input, int inBand, int outBand)
{
    for (int i = 0; const int v : {page, output, input, inBand, outBand})
        image.setByte(ImageOffset::imageTrailer + i++, quint8(v));
    return image;
}

// The reply of a device holding `image` (its system values in the device's
// own form).
QByteArray uploadReply(const ProgramImage &image, int programId)
{
    const QByteArray download = buildDownloadFrame(image, "01");
    QByteArray reply = "(01Q0000000" + hex2(programId);
    reply += image.byte(ImageOffset::programValid) ? "00" : "01";
    reply += image.byte(ImageOffset::recallLock) ? "01" : "00";
    reply += image.byte(ImageOffset::writeProtect) ? "00" : "01";
    reply += "000000000000";
    reply += image.programName() + image.programInfo();
    reply += download.mid(ProgramFrameLayout::SharedStart);
    const auto at = [&reply](int p) { return reply.mid(p, 2).toInt(nullptr, 16); };
    reply.replace(312, 2, hex2(205 - at(312)));
    reply.replace(314, 2, hex2(at(314) + 1));
    reply.replace(316, 2, hex2(181 - at(316)));
    return reply;
}

QByteArray meterFrame(const QByteArray &id, int level, const QByteArray &flags)
{
    QByteArray frame = '(' + id + 'M';
    for (int i = 0; i < 8; ++i)
        frame += QByteArray::number(level + 5 * i).rightJustified(3, '0');
    return frame + QByteArray(18, '0') + flags;
}

// An input for a harness that reads with FuzzedDataProvider: the numbers
// are taken one byte each from the end, the chunks from the front.
QByteArray provided(const QList<int> &numbers, const QList<QByteArray> &chunks)
{
    QByteArray front;
    QList<int> back = numbers;
    for (const QByteArray &c : chunks) {
        front += c;
        back.append(int(c.size()));
    }
    std::reverse(back.begin(), back.end());
    for (const int n : back)
        front += char(n);
    return front;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: corvane_fuzz_seeds CORPUS_FOLDER\n");
        return 2;
    }
    root = QDir(QString::fromLocal8Bit(argv[1]));

    // Configuration files: start-up values, a busy program drawn on several
    // pages, fields out of range, and one byte short.
    put("fuzz_config_file", "startup.kvr", startUp().toByteArray());
    put("fuzz_config_file", "busy-crossover-C.kvr", withView(busy(), 4, 2, 0, 0, 0).toByteArray());
    put("fuzz_config_file", "busy-outpeq-B.kvr", withView(busy(), 5, 1, 0, 0, 2).toByteArray());
    put("fuzz_config_file", "busy-inpeq-2.kvr", withView(busy(), 1, 0, 1, 4, 0).toByteArray());
    put("fuzz_config_file", "busy-ingain-1.kvr", withView(busy(), 2, 0, 0, 0, 0).toByteArray());
    ProgramImage bad = busy();
    bad.setProgramId(51);
    bad.setLimiterIndex(2, 60);
    bad.setLpFreqIndex(0, 0);
    bad.setHpFreqIndex(1, 122);
    bad.setByte(ImageOffset::inValueC, 206);
    bad.setDelaySteps(4, 131072);
    bad.setOutputBand(3, 0, PeqBand{9, 122, 49, 73});
    put("fuzz_config_file", "out-of-range.kvr", bad.toByteArray());
    put("fuzz_config_file", "short.kvr", startUp().toByteArray().left(ProgramImage::Size - 1));

    // Upload replies: start-up and busy programs, slot 51, a field that is
    // not hex, sysValueB "00", one character short.
    put("fuzz_upload_reply", "startup", uploadReply(startUp(), 1));
    put("fuzz_upload_reply", "busy", uploadReply(busy(), 23));
    put("fuzz_upload_reply", "slot-51", uploadReply(busy(), 51));
    QByteArray notHex = uploadReply(busy(), 7);
    notHex.replace(ProgramFrameLayout::SharedStart + ProgramFrameLayout::UploadShift + 40, 2, "x1");
    put("fuzz_upload_reply", "not-hex", notHex);
    QByteArray zeroB = uploadReply(startUp(), 3);
    zeroB.replace(314, 2, "00");
    put("fuzz_upload_reply", "sysvalueb-00", zeroB);
    put("fuzz_upload_reply", "short", uploadReply(busy(), 23).left(ProgramFrameLayout::UploadLength - 1));

    // Meter frames for device 01 (id byte 0: the range starts at 1), in
    // pieces; limiters of A .. F set to 0, 4, 5, 20, 53, 0.
    const QList<int> head = {0, 0, 4, 5, 20, 53, 0};
    const QByteArray frame = meterFrame("01", 60, "010201");
    put("fuzz_meter_receive", "three-pieces", provided(head, {frame.left(10), frame.mid(10, 30), frame.mid(40)}));
    put("fuzz_meter_receive", "two-in-one",
        provided(head, {meterFrame("01", 15, "000000") + meterFrame("01", 90, "111111")}));
    put("fuzz_meter_receive", "53-then-52", provided(head, {frame + "7", frame}));
    put("fuzz_meter_receive", "other-id", provided(head, {meterFrame("02", 99, "111111")}));
    put("fuzz_meter_receive", "zero-bytes",
        provided(head, {QByteArray("(01M\0"
                                   "123",
                                   8),
                        frame.mid(4)}));

    // Typed values of the edit fields.
    int n = 0;
    for (const char *text : {"1k", "20.0 kHz", "Off", "  100Hz", "-12", "+12.0", "4.33", "0.5", "19.4", "2033.5864",
                             "999999999999999999999", "F", "1.00KZ", ".5", "-"})
        put("fuzz_typed_values", QByteArray("value-" + QByteArray::number(n++)).constData(), text);

    // Program-memory replies: kind 0 slot description, 1 device
    // information, 2 store reply; then the device id (0 = "01") and the slot.
    QByteArray description = "(01I012000000" + QByteArray("00") + "01" + "00" + QByteArray(12, '0');
    description += QByteArray("Hall 3 / Balcony-Left") + QByteArray(256, '.');
    put("fuzz_program_memory", "description", provided({0, 0, 12}, {description.left(100), description.mid(100)}));
    put("fuzz_program_memory", "empty-slot", provided({0, 0, 30}, {"(01e11"}));
    put("fuzz_program_memory", "information", provided({1, 0, 0}, {"(01X" + QByteArray(256, 'i')}));
    put("fuzz_program_memory", "stored", provided({2, 0, 0}, {"(01S012"}));
    put("fuzz_program_memory", "full", provided({2, 0, 0}, {"(01e12"}));

    // Line records: a short pull, and one cut short with escapes in it.
    const QByteArray record = "corvane line record 1; corvane-tool pull; started 2026-12-17T00:50:15.795Z\n"
                              "00:50:15.796 0 tool # watched\n"
                              "00:50:15.799 3 tool # open /dev/pts/4\n"
                              "00:50:15.799 3 tool > (07hello\n"
                              "00:50:15.850 54 tool < (07hello\n"
                              "00:50:15.850 54 tool > (07Q000\n"
                              "00:50:17.855 2059 tool < (07Q0000000010000\n"
                              "00:50:17.979 2183 tool > (07bye\n";
    put("fuzz_line_record", "pull", record);
    put("fuzz_line_record", "cut-short",
        record + "00:50:18.183 2387 main < (07b\\x1b\\r\\n\\t\\\\ye\\x20\n00:50:18.190 2390 list < \\x");
    return 0;
}
