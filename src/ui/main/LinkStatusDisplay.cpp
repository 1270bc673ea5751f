/*
 * Shows which of six outputs belong to a group, as dark or red letters, and marks one output with
 * an asterisk. Each output has both pictures at the same spot, and showGroup() leaves one of the
 * two visible according to the mask. The asterisk's place travels as leading spaces in the label's
 * text, which AsteriskLabel turns into a distance when it paints.
 */
#include "LinkStatusDisplay.h"

#include "MainWindowLayout.h"
#include "ui/controls/DialogUnits.h"

#include "model/LinkGroups.h"
#include "resources/Artwork.h"
#include "ui/controls/HandCursorPicture.h"

#include <QLabel>
#include <QPainter>

namespace L = MainWindowLayout;

AsteriskLabel::AsteriskLabel(qreal spaceWidth, QWidget *parent)
    : QLabel(parent)
    , m_spaceWidth(spaceWidth)
{ }

void AsteriskLabel::paintEvent(QPaintEvent *)
{
    // Six spaces move the asterisk one letter (12 dialog units) on, whatever
    // the width of a space in this font: each leading space is 2 units.
    const QString t = text();
    int spaces = 0;
    while (spaces < t.size() && t[spaces] == QLatin1Char(' '))
        ++spaces;
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(QRectF(spaces * m_spaceWidth, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter, t.mid(spaces));
}

LinkStatusDisplay::LinkStatusDisplay(QWidget *window, const DialogUnits &units)
    : QObject(window)
{
    const QSize size = units.size(L::StatusLetterSize, L::StatusLetterSize);
    // dark 1216 .. 1221, red 1222 .. 1227 (A .. F)
    for (int k = 0; k < 6; ++k) {
        const QPoint at = units.point(L::StatusLetterX + L::StatusLetterStep * k, L::StatusLetterY);
        for (bool red : {false, true}) {
            auto *p = new HandCursorPicture(Artwork::statusLetter(k, red, size), window);
            // The number in the name is the base for the colour plus the output: output 2 gets
            // status1218 for dark and status1224 for red.
            p->setObjectName(QStringLiteral("status%1").arg((red ? 1222 : 1216) + k));
            p->setGeometry(QRect(at, size));
            // Both pictures are connected, so a click is passed on whichever colour is showing.
            connect(p, &HandCursorPicture::clicked, this, &LinkStatusDisplay::clicked);
            (red ? m_red : m_dark) << p;
        }
    }

    // Dividing by 6.0 keeps the fraction, so that six spaces add up to one letter step without
    // rounding.
    m_asterisk = new AsteriskLabel(units.x(L::StatusLetterStep) / 6.0, window);
    m_asterisk->setObjectName(QStringLiteral("asterisk1253"));
    m_asterisk->setGeometry(units.rect(L::Asterisk));
    QFont f = m_asterisk->font();
    f.setBold(true);
    m_asterisk->setFont(f);

    showGroup(0x20); // at start A alone
    setAsterisk(0);
}

void LinkStatusDisplay::showGroup(int mask)
{
    for (int k = 0; k < 6; ++k) {
        const bool red = LinkGroups::contains(mask, k);
        m_red[k]->setVisible(red);
        m_dark[k]->setVisible(!red);
    }
}

bool LinkStatusDisplay::isRed(int output) const
{
    // isHidden() reflects only the picture's own setting. isVisible() would also be false for a
    // red letter while the window is not shown.
    return !m_red[output]->isHidden();
}

HandCursorPicture *LinkStatusDisplay::letter(int output, bool red) const
{
    return (red ? m_red : m_dark)[output];
}

QString LinkStatusDisplay::asteriskText(int output)
{
    // Three spaces of indent, then six for each letter: output 2 gives 15 spaces, drawn 30 dialog
    // units in.
    return QString(3 + 6 * output, QLatin1Char(' ')) + QLatin1Char('*');
}

void LinkStatusDisplay::setAsterisk(int output)
{
    m_asterisk->setText(asteriskText(output));
}
