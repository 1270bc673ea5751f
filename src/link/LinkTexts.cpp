#include "LinkTexts.h"

namespace LinkText {

QString portEntryText(int index, bool usable)
{
    if (!usable)
        return QString(18, QLatin1Char(' '));
    return QStringLiteral("COM %1 ....Useable").arg(index + 1);
}

} // namespace LinkText

QString connectionStatusLine(const QByteArray &deviceId, const QString &program, int portIndex, bool connected)
{
    const QString gap(7, QLatin1Char(' '));
    return QLatin1String(" Device ID: ") + QString::fromLatin1(deviceId) + gap + QLatin1String("Program ID: ") + program
           + gap + QLatin1String("Serial Port: ") + QString::asprintf(" %d", portIndex + 1)
           + QLatin1String(connected ? LinkText::SuffixConnected : LinkText::SuffixNotConnected);
}

QString initialConnectionStatusLine()
{
    // The line the main window starts with, before any port was chosen; the
    // lines built later carry the port number as " %d" after the label.
    return QStringLiteral(" Device ID: 00       Program ID: 00       Serial Port: 1------No Connected");
}
