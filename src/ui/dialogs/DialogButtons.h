#pragma once

#include <QRect>
#include <QString>

class DialogUnits;
class QDialog;
class QPushButton;

// The OK and Cancel buttons of a small dialog: OK (object "button1") is the
// default button and accepts, Cancel ("button2") rejects and never takes
// Enter. Both show the pointing hand.
struct DialogButtons {
    QPushButton *ok = nullptr;
    QPushButton *cancel = nullptr;

    static DialogButtons add(QDialog *dialog, const DialogUnits &units, const QRect &okRect, const QRect &cancelRect,
                             const QString &okText = QStringLiteral("OK"));
};
