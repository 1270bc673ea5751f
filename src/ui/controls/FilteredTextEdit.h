#pragma once

#include "ui/controls/EditFilter.h"

#include <QPlainTextEdit>
#include <QPointer>

// The multi-line variant of the filtered edit, for the program and device
// information texts. Every way of entering text (typing, paste, middle
// button, drag and drop, input methods) goes through the kind's filter and
// the maximum length; setPlainText() from code is not filtered.
//
// Focus keys behave as in FilteredEdit (the text kind has none, so Enter
// starts a new line). Selecting the whole text on a mouse release is off by
// default here: in a text of several lines the operator needs the click to
// place the cursor.
class FilteredTextEdit : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit FilteredTextEdit(EditKind kind = EditKind::Text, QWidget *parent = nullptr);

    EditKind kind() const { return m_kind; }

    // Maximum number of characters (line breaks count as one); 0 = no limit.
    void setMaxLength(int length) { m_maxLength = qMax(0, length); }
    int maxLength() const { return m_maxLength; }

    void setFocusTarget(QWidget *target) { m_focusTarget = target; }
    QWidget *focusTarget() const;

    void setSelectAllOnRelease(bool on) { m_selectAllOnRelease = on; }
    bool selectAllOnRelease() const { return m_selectAllOnRelease; }

    // Inserts text at the cursor as a paste would: filtered and cut to the room left.
    void insertFiltered(const QString &text);

signals:
    void focusKeyReleased(int key);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    qsizetype room() const;
    QString cutToRoom(QString text) const;

    EditKind m_kind;
    int m_maxLength = 0;
    QPointer<QWidget> m_focusTarget;
    int m_focusKeyDown = 0;
    bool m_selectAllOnRelease = false;
};
