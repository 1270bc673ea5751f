/*
 * Keeps an ordered list of weak pointers to buttons and turns a click on one of them into
 * buttonClicked() with its position. Positions are counted over the live buttons only, so they
 * shift down when an earlier button is removed or destroyed. No checked state is stored here; it
 * is read from and written to the buttons.
 */
#include "ui/controls/OwnerDrawButtonGroup.h"

#include "ui/controls/OwnerDrawButton.h"

OwnerDrawButtonGroup::OwnerDrawButtonGroup(QObject *parent)
    : QObject(parent)
{ }

OwnerDrawButtonGroup::~OwnerDrawButtonGroup()
{
    for (const auto &button : std::as_const(m_buttons)) {
        if (button && button->group() == this)
            button->setGroup(nullptr);
    }
}

void OwnerDrawButtonGroup::addButton(OwnerDrawButton *button)
{
    if (!button || buttons().contains(button))
        return;
    m_buttons.append(button);
    if (button->group() != this)
        button->setGroup(this);
    // The position is looked up at click time instead of being captured, because it can change:
    // once the first of three members is destroyed, the third reports 1.
    connect(button, &OwnerDrawButton::clicked, this, [this, button] {
        const int index = buttons().indexOf(button);
        if (index >= 0)
            emit buttonClicked(index);
    });
}

void OwnerDrawButtonGroup::removeButton(OwnerDrawButton *button)
{
    if (!button)
        return;
    m_buttons.removeIf([button](const QPointer<OwnerDrawButton> &p) { return p == button; });
    disconnect(button, &OwnerDrawButton::clicked, this, nullptr);
    if (button->group() == this)
        button->setGroup(nullptr);
}

QList<OwnerDrawButton *> OwnerDrawButtonGroup::buttons() const
{
    QList<OwnerDrawButton *> list;
    for (const auto &button : m_buttons) {
        if (button)
            list.append(button);
    }
    return list;
}

int OwnerDrawButtonGroup::checkedIndex() const
{
    const auto list = buttons();
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i)->check() == OwnerDrawButton::Checked)
            return i;
    }
    return -1;
}

OwnerDrawButton *OwnerDrawButtonGroup::checkedButton() const
{
    const int index = checkedIndex();
    return index >= 0 ? buttons().at(index) : nullptr;
}

void OwnerDrawButtonGroup::setCheckedIndex(int index)
{
    const auto list = buttons();
    // An index beyond the end matches no member and therefore unchecks them all, just as -1 does.
    for (int i = 0; i < list.size(); ++i)
        list.at(i)->setCheck(i == index ? OwnerDrawButton::Checked : OwnerDrawButton::Unchecked);
}
