#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

class ProgramImage;

// Where the fields of a program lie in the two whole-program frames: the
// download "(" id "P000" ... (1022 characters) and the upload reply
// "(" id "Q" ... (1030 characters). From position 300 on both frames carry
// the same fields in the same form, the reply 8 characters further on.
// Bytes are two upper-case hex digits, the 32-bit delays eight hex digits
// (most significant first). Used by the program and by the virtual device.
namespace ProgramFrameLayout {

constexpr int DownloadLength = 1022;
constexpr int UploadLength = 1030;
constexpr int UploadShift = 8;   // reply position = download position + 8
constexpr int SharedStart = 300; // first download position of the shared part

// Download header positions.
constexpr int DownloadRecallLock = 7;   // "FF" when locked, "00" when not
constexpr int DownloadWriteProtect = 9; // "00" when protected, "FF" when not
constexpr int DownloadHeaderReserved = 11;
constexpr int DownloadName = 23;
constexpr int DownloadInfo = 44;

// Upload reply header positions.
constexpr int UploadProgramId = 11;    // two hex digits
constexpr int UploadProgramValid = 13; // "00" = valid
constexpr int UploadRecallLock = 15;   // "00" = not locked
constexpr int UploadWriteProtect = 17; // "00" = protected
constexpr int UploadName = 31;
constexpr int UploadInfo = 52;
// The device's reserved system bytes are sent in the download but not read
// back from the reply (reply positions 322 .. 337).
constexpr int UploadSysReservedStart = 322;
constexpr int UploadSysReservedEnd = 337;

// `count` bytes of the image, starting at `offset` and `stride` apart, as
// consecutive two-digit hex fields from download position `position`.
struct ByteRun {
    int position;
    int offset;
    int count;
    int stride;
};

// One 32-bit delay at image `offset`, eight hex digits at download `position`.
struct WordField {
    int position;
    int offset;
};

// The shared part, in position order.
const QList<ByteRun> &byteRuns();
const QList<WordField> &wordFields();

// `value` as `digits` upper-case hex digits, most significant first.
QByteArray hex(quint32 value, int digits);
// Writes hex(value, digits) over `text` from `position` (which must fit).
void writeHex(QByteArray &text, int position, quint32 value, int digits);
// The number of exactly `digits` hex digits (either case) at `position`, or
// nothing when the text is short there or holds any other character.
std::optional<quint32> readHex(const QByteArray &text, int position, int digits);

// Download positions 300 .. 1021 (the part both frames share) for `image`.
QByteArray sharedPart(const ProgramImage &image);

} // namespace ProgramFrameLayout
