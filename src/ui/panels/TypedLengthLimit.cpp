#include "TypedLengthLimit.h"

#include <QLineEdit>

TypedLengthLimit::TypedLengthLimit(int limit, QLineEdit *edit)
    : QValidator(edit)
    , m_edit(edit)
    , m_limit(limit)
{
    m_shownLength = int(edit->text().size());
    connect(edit, &QLineEdit::textChanged, this, [this](const QString &text) { m_shownLength = int(text.size()); });
    edit->setValidator(this);
}

void TypedLengthLimit::show(const QString &text)
{
    m_showing = true;
    m_edit->setText(text);
    m_showing = false;
}

QValidator::State TypedLengthLimit::validate(QString &input, int &) const
{
    const int length = int(input.size());
    if (!m_showing && length > m_limit && length > m_shownLength)
        return Invalid;
    return Acceptable;
}
