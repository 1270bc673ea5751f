#pragma once

class DialogUnits;
class QFrame;
class QLabel;
class QRect;
class QString;
class QWidget;

// The small pieces the parts of the main window place in dialog units.
namespace WindowPieces {

// A text at `units`, as wide as the text needs if that is more. `role`
// picks its look in the style sheet.
QLabel *addLabel(QWidget *parent, const DialogUnits &units, const QString &text, const QRect &place,
                 const char *role = nullptr);

// An etched box around a group of controls.
QFrame *addEtchedFrame(QWidget *parent, const DialogUnits &units, const QRect &place);

} // namespace WindowPieces
