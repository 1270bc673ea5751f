#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class ProgramImage;

// The two whole-program frames (positions in ProgramFrameLayout).

// The download frame, 1022 characters: "(" + id + "P000", recall lock
// ("FF" locked), write protection ("00" protected), the reserved header
// bytes, name and information text as stored, then every transferred field
// as two upper-case hex digits per byte (delays eight digits).
QByteArray buildDownloadFrame(const ProgramImage &image, const QByteArray &deviceId);

// One field of an upload reply that was out of range or not hex.
struct UploadIssue {
    QString field;        // name and where it belongs, e.g. "bandType (output C band 2)"
    int position = 0;     // reply position of its first character
    QByteArray text;      // the characters received (shorter at the end of a short reply)
    quint32 received = 0; // the number they form, when hex
    quint32 stored = 0;   // what the image holds now
    bool notHex = false;
    bool kept = false; // programId above 50: reported, not changed
};

struct UploadDecode {
    bool dataError = false;
    QList<UploadIssue> issues;
};

// Fills the image from the reply to "Q000" (the first 1030 characters
// count). Every field is taken from its own positions and written to its own
// place in the image only, whatever the reply holds, so a bad field never
// touches a neighbour. The reserved header, system and output bytes and the
// trailer keep their values.
//
// Rules: programId two hex digits, above 50 reported but kept; programValid
// "00" -> 1, recallLock "00" -> 0, writeProtect "00" -> 1, anything else the
// opposite; name and information copied as they are; every other field
// range-checked as the image's own range check does, except that a band
// frequency is reset to 1, and that sysValueA, sysValueB and sysValueC
// arrive in the device's own form (stored as 205 - r, r - 1 and 181 - r, a
// received r out of its range replaced first by 0, 1 and 0).
// A field whose characters are not hex counts as a data error and gets what
// an out-of-range value would get; a field without a range gets its start-up
// value; programId becomes 255, shown "XX" (the slot is unknown).
UploadDecode decodeUpload(const QByteArray &reply, ProgramImage &image);
