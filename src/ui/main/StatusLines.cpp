#include "StatusLines.h"

#include "MainWindowLayout.h"
#include "WindowPieces.h"

#include "link/LinkTexts.h"

#include <QLabel>

namespace L = MainWindowLayout;

namespace StatusLines {

void build(QWidget *window, const DialogUnits &units, QLabel *&connection, QLabel *&command)
{
    using WindowPieces::addLabel;
    connection = addLabel(window, units, initialConnectionStatusLine(), L::ConnectionStatus, "statusLine");
    connection->setObjectName(QStringLiteral("status1001"));
    command = addLabel(window, units, QString(), L::CommandStatus, "statusLine");
    command->setObjectName(QStringLiteral("status1000"));
    for (QLabel *l : {connection, command}) {
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        l->setTextFormat(Qt::PlainText);
    }
}

void showAtOnce(QLabel *line, const QString &text)
{
    if (line->text() == text)
        return;
    line->setText(text);
    line->repaint();
}

void showDisconnected(QLabel *connection)
{
    const QString line = connection->text();
    const QLatin1String connectedSuffix(LinkText::SuffixConnected);
    if (line.endsWith(connectedSuffix))
        showAtOnce(connection, line.chopped(connectedSuffix.size()) + QLatin1String(LinkText::SuffixNotConnected));
}

} // namespace StatusLines
