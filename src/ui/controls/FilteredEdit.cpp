#include "ui/controls/FilteredEdit.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>

namespace {

// Whether the edit would insert the key's text: Ctrl and Ctrl+Shift
// combinations are commands, while AltGr (Ctrl+Alt) and the others type.
bool insertsText(const QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    return mods != Qt::ControlModifier && mods != (Qt::ControlModifier | Qt::ShiftModifier);
}

} // namespace

FilteredEdit::FilteredEdit(EditKind kind, QWidget *parent)
    : QLineEdit(parent)
    , m_kind(kind)
{
    // The device takes the name and information texts inside its frames, so
    // whatever slips past the entry paths below is still never left in the
    // field after a user edit.
    if (m_kind == EditKind::Text)
        connect(this, &QLineEdit::textEdited, this, &FilteredEdit::stripForbiddenAfterEdit);
}

QWidget *FilteredEdit::focusTarget() const
{
    return m_focusTarget ? m_focusTarget.data() : parentWidget();
}

void FilteredEdit::insertFiltered(const QString &text)
{
    if (isReadOnly())
        return;
    QString clean = EditFilter::filtered(m_kind, text);
    const qsizetype room = maxLength() - (this->text().size() - selectedText().size());
    if (clean.size() > room)
        clean.truncate(qMax<qsizetype>(0, room));
    if (clean.isEmpty() && !hasSelectedText())
        return;
    insert(clean);
}

void FilteredEdit::pasteFiltered()
{
    insertFiltered(QGuiApplication::clipboard()->text(QClipboard::Clipboard));
}

bool FilteredEdit::event(QEvent *event)
{
    // Tab is a focus key for the equaliser and crossover fields: it must not
    // move the focus on the press, the release hands it to the panel.
    if (event->type() == QEvent::KeyPress
        && EditFilter::pressTabKey(m_kind, static_cast<QKeyEvent *>(event), m_focusKeyDown))
        return true;
    return QLineEdit::event(event);
}

void FilteredEdit::keyPressEvent(QKeyEvent *event)
{
    if (EditFilter::pressFocusKey(m_kind, event, m_focusKeyDown))
        return;
    if (event->matches(QKeySequence::Paste)) {
        pasteFiltered();
        event->accept();
        return;
    }
    const QString typed = event->text();
    if (!typed.isEmpty() && insertsText(event)) {
        const QString keep = EditFilter::accepted(m_kind, typed);
        if (keep != typed) {
            // Swallow the refused characters; keep what is left of a
            // multi-character key text.
            if (!keep.isEmpty())
                insertFiltered(keep);
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void FilteredEdit::keyReleaseEvent(QKeyEvent *event)
{
    switch (EditFilter::releaseFocusKey(m_kind, event, m_focusKeyDown, this, focusTarget())) {
    case EditFilter::Release::NotFocusKey:
        QLineEdit::keyReleaseEvent(event);
        break;
    case EditFilter::Release::FocusHandedOver:
        emit focusKeyReleased(event->key());
        break;
    case EditFilter::Release::Swallowed:
        break;
    }
}

void FilteredEdit::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::MiddleButton) {
        // Selection paste of the window system, filtered like any paste.
        QClipboard *clipboard = QGuiApplication::clipboard();
        if (clipboard->supportsSelection() && !isReadOnly()) {
            deselect();
            insertFiltered(clipboard->text(QClipboard::Selection));
        }
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && m_selectAllOnRelease) {
        selectAll();
    } else if (event->button() == Qt::RightButton) {
        setFocus(Qt::MouseFocusReason);
        if (m_selectAllOnRelease)
            selectAll();
    }
}

void FilteredEdit::contextMenuEvent(QContextMenuEvent *event)
{
    if (event->reason() == QContextMenuEvent::Mouse) {
        setFocus(Qt::MouseFocusReason);
        if (m_selectAllOnRelease)
            selectAll();
    }
    QMenu *menu = createStandardContextMenu();
    if (!menu)
        return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The standard menu pastes through QLineEdit::paste(), which knows
    // nothing of the filter; route its Paste through ours. The action is
    // known by its text ("&Paste", followed by its shortcut).
    const QString pasteText = QLineEdit::tr("&Paste");
    const auto actions = menu->actions();
    for (QAction *action : actions) {
        const QString text = action->text();
        if (action->objectName() == QLatin1String("edit-paste") || text == pasteText
            || text.startsWith(pasteText + QLatin1Char('\t'))) {
            disconnect(action, &QAction::triggered, nullptr, nullptr);
            connect(action, &QAction::triggered, this, &FilteredEdit::pasteFiltered);
        }
    }
    menu->popup(event->globalPos());
    event->accept();
}

void FilteredEdit::dropEvent(QDropEvent *event)
{
    const QMimeData *source = event->mimeData();
    if (!source || !source->hasText()) {
        QLineEdit::dropEvent(event);
        return;
    }
    QString clean = EditFilter::filtered(m_kind, source->text());
    if (clean.isEmpty()) {
        event->ignore();
        return;
    }
    QMimeData mime;
    mime.setText(clean);
    QDropEvent copy(event->position(), event->possibleActions(), &mime, event->buttons(), event->modifiers(),
                    event->type());
    copy.setDropAction(event->dropAction());
    QLineEdit::dropEvent(&copy);
    event->setDropAction(copy.dropAction());
    event->setAccepted(copy.isAccepted());
}

void FilteredEdit::inputMethodEvent(QInputMethodEvent *event)
{
    const QString commit = event->commitString();
    const QString clean = EditFilter::filtered(m_kind, commit);
    if (clean == commit) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent copy(event->preeditString(), event->attributes());
    copy.setCommitString(clean, event->replacementStart(), event->replacementLength());
    QLineEdit::inputMethodEvent(&copy);
    event->setAccepted(copy.isAccepted());
}

void FilteredEdit::focusOutEvent(QFocusEvent *event)
{
    m_focusKeyDown = 0;
    QLineEdit::focusOutEvent(event);
}

void FilteredEdit::stripForbiddenAfterEdit()
{
    const QString current = text();
    const QString clean = EditFilter::filtered(m_kind, current);
    if (clean == current)
        return;
    const int cursor = int(EditFilter::filtered(m_kind, current.left(cursorPosition())).size());
    setText(clean);
    setCursorPosition(cursor);
}
