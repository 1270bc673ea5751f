#include "WindowPieces.h"

#include "ui/controls/DialogUnits.h"

#include <QFrame>
#include <QLabel>

namespace WindowPieces {

QLabel *addLabel(QWidget *parent, const DialogUnits &units, const QString &text, const QRect &place, const char *role)
{
    auto *label = new QLabel(text, parent);
    if (role)
        label->setProperty("role", QLatin1String(role));
    QRect r = units.rect(place);
    r.setWidth(qMax(r.width(), label->sizeHint().width())); // never cut a text
    label->setGeometry(r);
    return label;
}

QFrame *addEtchedFrame(QWidget *parent, const DialogUnits &units, const QRect &place)
{
    auto *frame = new QFrame(parent);
    frame->setProperty("role", QStringLiteral("etched"));
    frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    frame->setGeometry(units.rect(place));
    return frame;
}

} // namespace WindowPieces
