#include "DialogButtons.h"

#include "ui/controls/DialogUnits.h"
#include "ui/controls/HandCursorButton.h"

#include <QDialog>

DialogButtons DialogButtons::add(QDialog *dialog, const DialogUnits &units, const QRect &okRect,
                                 const QRect &cancelRect, const QString &okText)
{
    DialogButtons b;
    b.ok = new HandCursorButton(okText, dialog);
    b.ok->setObjectName(QStringLiteral("button1"));
    b.ok->setGeometry(units.rect(okRect));
    b.ok->setDefault(true);
    QObject::connect(b.ok, &QPushButton::clicked, dialog, &QDialog::accept);

    b.cancel = new HandCursorButton(QStringLiteral("Cancel"), dialog);
    b.cancel->setObjectName(QStringLiteral("button2"));
    b.cancel->setGeometry(units.rect(cancelRect));
    b.cancel->setAutoDefault(false);
    QObject::connect(b.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return b;
}
