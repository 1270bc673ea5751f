#pragma once

#include "ui/controls/EditFilter.h"

#include <QLineEdit>
#include <QPointer>

// A single-line edit that refuses the characters its kind does not accept,
// by every way of entering text (typing, the paste key, the context menu,
// the middle button, drag and drop, input methods). setText() from code is
// not filtered: callers that take text from elsewhere pass it through
// EditFilter::filtered() first.
//
// Focus keys (Tab, Enter, Escape, depending on the kind) end the entry: the
// key press is swallowed and, when the key is released, the focus goes to
// the focus target (the parent panel unless set otherwise) and
// focusKeyReleased() is emitted. The panel acts when the field loses the
// focus (editingFinished()).
//
// Releasing the left mouse button selects the whole text; a right click gives
// the field the focus and selects the whole text before the context menu.
class FilteredEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit FilteredEdit(EditKind kind, QWidget *parent = nullptr);

    EditKind kind() const { return m_kind; }

    // The widget that receives the focus on a focus key; nullptr (the
    // default) means the parent widget.
    void setFocusTarget(QWidget *target) { m_focusTarget = target; }
    QWidget *focusTarget() const;

    // Selecting the whole text on a left button release (on by default).
    void setSelectAllOnRelease(bool on) { m_selectAllOnRelease = on; }
    bool selectAllOnRelease() const { return m_selectAllOnRelease; }

    // Inserts text at the cursor as a paste would: filtered and cut to the
    // room maxLength() leaves.
    void insertFiltered(const QString &text);

    // Paste from the clipboard, filtered.
    void pasteFiltered();

signals:
    // A focus key was released in the field; the focus has already moved on.
    void focusKeyReleased(int key);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void stripForbiddenAfterEdit();

    EditKind m_kind;
    QPointer<QWidget> m_focusTarget;
    int m_focusKeyDown = 0; // focus key whose press reached this field
    bool m_selectAllOnRelease = true;
};
