#pragma once

#include <QByteArray>
#include <QString>
#include <QStringConverter>

// Turning the bytes of an outside text file into text without losing a
// line unnoticed: bytes that do not decode, and NUL characters, are found
// and named by their line instead of being replaced quietly.
namespace TextDecoding {

struct Text {
    QString text;    // the decoded text, without a byte order mark
    int badLine = 0; // 1-based line of the first bytes that do not decode; 0 when the text is clean
    QString problem; // what is wrong on that line
    bool ok() const { return badLine == 0; }
};

// Decodes `bytes` (a byte order mark at the start is dropped) in
// `encoding`; `name` is the encoding as the message says it ("UTF-8").
Text decode(const QByteArray &bytes, QStringConverter::Encoding encoding, const QString &name);

// The number of the line that `position` of `text` lies on, counting a
// line break as "\r\n", "\r" or "\n".
int lineAt(const QString &text, qsizetype position);

} // namespace TextDecoding
