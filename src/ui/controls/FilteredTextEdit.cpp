/*
 * Puts entered text through the filter of the field's kind and cuts it to the room left under the
 * maximum length. Typed characters that pass unchanged and fit go on to QPlainTextEdit; Enter,
 * pasted or dropped text and corrected typing end in insertFiltered(), and input methods get a
 * corrected copy of their event. EditFilter sees key presses and releases first, with
 * m_focusKeyDown linking a press to its release.
 */
#include "ui/controls/FilteredTextEdit.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>

#include <limits>

FilteredTextEdit::FilteredTextEdit(EditKind kind, QWidget *parent)
    : QPlainTextEdit(parent)
    , m_kind(kind)
{
    // A Tab that the kind does not claim moves the focus instead of inserting a tab character.
    setTabChangesFocus(true);
}

QWidget *FilteredTextEdit::focusTarget() const
{
    // The QPointer turns null when the target is deleted, so the parent then takes over again.
    return m_focusTarget ? m_focusTarget.data() : parentWidget();
}

// Selected text counts as free room because an insertion replaces it: with a maximum of 10, 8
// characters and 3 of them selected, used is 5 and 5 more fit.
qsizetype FilteredTextEdit::room() const
{
    if (m_maxLength <= 0)
        return std::numeric_limits<qsizetype>::max();
    const QTextCursor cursor = textCursor();
    const qsizetype used = document()->characterCount() - 1 // the document's final paragraph mark
                           - (cursor.selectionEnd() - cursor.selectionStart());
    // Text set from code may already exceed the limit; the room is then 0, not negative.
    return qMax<qsizetype>(0, m_maxLength - used);
}

QString FilteredTextEdit::cutToRoom(QString text) const
{
    const qsizetype left = room();
    if (text.size() > left)
        text.truncate(left);
    return text;
}

void FilteredTextEdit::insertFiltered(const QString &text)
{
    if (isReadOnly())
        return;
    const QString clean = cutToRoom(EditFilter::filtered(m_kind, text, true));
    QTextCursor cursor = textCursor();
    // An empty result still goes on when there is a selection, because inserting it removes the
    // selected text.
    if (clean.isEmpty() && !cursor.hasSelection())
        return;
    cursor.insertText(clean);
    setTextCursor(cursor);
    ensureCursorVisible();
}

bool FilteredTextEdit::event(QEvent *event)
{
    // Tab is caught here because QWidget::event() would use it to move the focus before
    // keyPressEvent() is called.
    if (event->type() == QEvent::KeyPress
        && EditFilter::pressTabKey(m_kind, static_cast<QKeyEvent *>(event), m_focusKeyDown))
        return true;
    return QPlainTextEdit::event(event);
}

void FilteredTextEdit::keyPressEvent(QKeyEvent *event)
{
    // Tested before the read-only check, so focus keys work in a read-only field too.
    if (EditFilter::pressFocusKey(m_kind, event, m_focusKeyDown))
        return;
    const int key = event->key();
    if (isReadOnly()) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Going through insertFiltered() makes the line break count against the maximum length.
        insertFiltered(QStringLiteral("\n"));
        event->accept();
        return;
    }
    const QString typed = event->text();
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    // Ctrl and Ctrl+Shift combinations are commands; AltGr (Ctrl+Alt) types.
    const bool command = mods == Qt::ControlModifier || mods == (Qt::ControlModifier | Qt::ShiftModifier);
    // Keys such as Backspace (8) and Delete (127) also carry text; they must reach the base class
    // as editing keys.
    if (!typed.isEmpty() && !command && typed.at(0).unicode() >= 32 && typed.at(0).unicode() != 127) {
        const QString keep = EditFilter::accepted(m_kind, typed);
        if (keep != typed || room() < keep.size()) {
            insertFiltered(keep);
            event->accept();
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

void FilteredTextEdit::keyReleaseEvent(QKeyEvent *event)
{
    switch (EditFilter::releaseFocusKey(m_kind, event, m_focusKeyDown, this, focusTarget())) {
    case EditFilter::Release::NotFocusKey:
        QPlainTextEdit::keyReleaseEvent(event);
        break;
    case EditFilter::Release::FocusHandedOver:
        emit focusKeyReleased(event->key());
        break;
    case EditFilter::Release::Swallowed:
        break;
    }
}

void FilteredTextEdit::mouseReleaseEvent(QMouseEvent *event)
{
    // The base class goes first, since its own release handling can still change the cursor or the
    // selection.
    QPlainTextEdit::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && m_selectAllOnRelease) {
        selectAll();
    } else if (event->button() == Qt::RightButton) {
        setFocus(Qt::MouseFocusReason);
        if (m_selectAllOnRelease)
            selectAll();
    }
}

void FilteredTextEdit::insertFromMimeData(const QMimeData *source)
{
    // Paste, the middle button and drops all come this way.
    if (!source || !source->hasText())
        return;
    insertFiltered(source->text());
}

void FilteredTextEdit::inputMethodEvent(QInputMethodEvent *event)
{
    const QString commit = event->commitString();
    const QString clean = cutToRoom(EditFilter::filtered(m_kind, commit, true));
    if (clean == commit) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    // The pre-edit text, attributes and replacement range are kept, so the composition continues
    // with just the committed text changed.
    QInputMethodEvent copy(event->preeditString(), event->attributes());
    copy.setCommitString(clean, event->replacementStart(), event->replacementLength());
    QPlainTextEdit::inputMethodEvent(&copy);
    // The sender looks at the original event, so the outcome is copied back to it.
    event->setAccepted(copy.isAccepted());
}

void FilteredTextEdit::focusOutEvent(QFocusEvent *event)
{
    // If the focus goes while a focus key is held, its release arrives elsewhere; a remembered key
    // would wrongly match a later release.
    m_focusKeyDown = 0;
    QPlainTextEdit::focusOutEvent(event);
}
