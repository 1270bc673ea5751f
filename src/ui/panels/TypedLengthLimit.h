#pragma once

#include <QValidator>

class QLineEdit;

// Limits what the operator types into a field to a number of characters,
// while the program may still show longer texts there ("0.31(3.26)" in a
// five-character Q field). An edit that would leave more characters than the
// limit is refused unless it makes the text no longer (so a long text shown
// by the program can still be shortened or replaced).
class TypedLengthLimit : public QValidator
{
    Q_OBJECT

public:
    // Becomes the validator of `edit`.
    TypedLengthLimit(int limit, QLineEdit *edit);

    int length() const { return m_limit; }

    // Shows a text of the program's own, of any length.
    void show(const QString &text);

    State validate(QString &input, int &pos) const override;

private:
    QLineEdit *m_edit;
    int m_limit;
    int m_shownLength = 0; // length of the text before the edit
    bool m_showing = false;
};
