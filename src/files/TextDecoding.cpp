#include "TextDecoding.h"

#include <QStringDecoder>

namespace TextDecoding {

namespace {

// Whether decoding the first `length` bytes already meets an error. A
// sequence cut off at the end of the prefix is not one: the decoder keeps
// it for the bytes that would follow.
bool prefixHasError(const QByteArray &bytes, qsizetype length, QStringConverter::Encoding encoding)
{
    QStringDecoder decoder(encoding);
    const QString text = decoder.decode(QByteArrayView(bytes.constData(), length));
    return decoder.hasError();
}

} // namespace

int lineAt(const QString &text, qsizetype position)
{
    int line = 1;
    const qsizetype end = qMin(position, text.size());
    for (qsizetype i = 0; i < end; ++i) {
        const QChar c = text[i];
        // A "\r" at the very end may be the first half of "\r\n": not counted.
        if (c == QLatin1Char('\n')
            || (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] != QLatin1Char('\n')))
            ++line;
    }
    return line;
}

Text decode(const QByteArray &bytes, QStringConverter::Encoding encoding, const QString &name)
{
    Text result;
    // Stateless: a sequence cut off at the end of the file is an error too.
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    result.text = decoder.decode(bytes);
    if (decoder.hasError()) {
        // The shortest prefix that fails ends in the first bad bytes.
        qsizetype good = 0;
        qsizetype bad = bytes.size();
        if (prefixHasError(bytes, bad, encoding)) {
            while (bad - good > 1) {
                const qsizetype middle = good + (bad - good) / 2;
                if (prefixHasError(bytes, middle, encoding))
                    bad = middle;
                else
                    good = middle;
            }
        } else {
            good = bytes.size(); // only the end of the file is cut off
        }
        QStringDecoder before(encoding);
        const QString text = before.decode(QByteArrayView(bytes.constData(), good));
        result.badLine = lineAt(text, text.size());
        result.problem
            = good >= bytes.size()
                  ? QStringLiteral("the text ends in the middle of a character: not a whole %1 file").arg(name)
                  : QStringLiteral("bytes that are not %1 text: the file is damaged or not a text").arg(name);
    }
    // The UTF-16 decoder takes lone surrogates and a last odd byte quietly.
    const bool utf16 = encoding == QStringConverter::Utf16 || encoding == QStringConverter::Utf16LE
                       || encoding == QStringConverter::Utf16BE;
    const bool utf32 = encoding == QStringConverter::Utf32 || encoding == QStringConverter::Utf32LE
                       || encoding == QStringConverter::Utf32BE;
    if (result.ok()) {
        const QString &t = result.text;
        for (qsizetype i = 0; i < t.size(); ++i) {
            const bool paired = t[i].isHighSurrogate() && i + 1 < t.size() && t[i + 1].isLowSurrogate();
            if (paired) {
                ++i;
            } else if (t[i].isSurrogate()) {
                result.badLine = lineAt(t, i);
                result.problem
                    = QStringLiteral("bytes that are not %1 text: the file is damaged or not a text").arg(name);
                break;
            }
        }
    }
    if (result.ok() && ((utf16 && bytes.size() % 2 != 0) || (utf32 && bytes.size() % 4 != 0))) {
        result.badLine = lineAt(result.text, result.text.size());
        result.problem = QStringLiteral("the text ends in the middle of a character: not a whole %1 file").arg(name);
    }
    if (result.text.startsWith(QChar(0xFEFF)))
        result.text.remove(0, 1);
    if (result.ok()) {
        const qsizetype nul = result.text.indexOf(QChar(0));
        if (nul >= 0) {
            result.badLine = lineAt(result.text, nul);
            result.problem = QStringLiteral("a NUL character: the file is damaged or not a text");
        }
    }
    if (!result.ok())
        result.text.clear();
    return result;
}

} // namespace TextDecoding
