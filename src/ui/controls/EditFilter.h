#pragma once

#include <QChar>
#include <QString>

class QKeyEvent;
class QWidget;

// The character rules of the filtered edit fields. Each kind accepts a fixed
// set of printable ASCII characters (codes 32 to 126); other printable ASCII
// characters are dropped, whatever path they come by (typing, paste, drop,
// input method). Characters outside that range are left to the edit.
//
// The name and information texts end up inside device frames, where "("
// starts a new frame and ")" is reserved, so the text kind refuses exactly
// those two.
enum class EditKind {
    FrequencyQ, // frequency and Q fields of the equaliser panels
    Level,      // level fields of the equaliser panels
    Crossover,  // frequency fields of the crossover panel ("Off" included)
    Delay,      // delay entry fields
    Text,       // program name and information texts
};

class EditFilter
{
public:
    // Whether a typed character may reach the edit.
    static bool accepts(EditKind kind, QChar ch);

    // Text inserted in one piece (paste, drop, input method), filtered by the
    // same rules as typed text. Control characters are dropped as well, since
    // a single-line field has no use for them; with multiLine a line break
    // ("\n", "\r\n" or "\r") is kept as "\n".
    static QString filtered(EditKind kind, const QString &text, bool multiLine = false);

    // Whether a key, released in the field, ends the entry and gives the
    // focus back to the panel (Tab, Enter, Escape, as the kind says).
    static bool isFocusKey(EditKind kind, int key);

    static bool isPrintableAscii(QChar ch) { return ch.unicode() >= 32 && ch.unicode() <= 126; }

    // What a key release does in a field of `kind`. Only a focus key that was
    // also pressed in this field counts (`keyDown`, set by the field on the
    // press and cleared here): the release of the Tab that brought the focus
    // into the field must not send it away again. A counted release gives
    // the focus to `target` (or takes it from `edit` without one).
    enum class Release { NotFocusKey, Swallowed, FocusHandedOver };
    // The press of a focus key: true (the press is taken, and remembered in
    // `keyDown`) for a focus key of the kind. Tab and Backtab are also taken
    // before the widget's own focus handling sees them (call it from event()).
    static bool pressFocusKey(EditKind kind, QKeyEvent *event, int &keyDown);
    static bool pressTabKey(EditKind kind, QKeyEvent *event, int &keyDown);
    // The characters of `typed` that the kind accepts, in order.
    static QString accepted(EditKind kind, const QString &typed);
    static Release releaseFocusKey(EditKind kind, QKeyEvent *event, int &keyDown, QWidget *edit, QWidget *target);
};
