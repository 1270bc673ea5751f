#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class OwnerDrawButton;

// One radio group of a dialog: the members in their order (the order in
// which the arrow keys move). A radio button that is in no explicit group
// belongs with the radio buttons of the same parent that are in none either.
//
// The group does not own its buttons; a destroyed button leaves it.
class OwnerDrawButtonGroup : public QObject
{
    Q_OBJECT
public:
    explicit OwnerDrawButtonGroup(QObject *parent = nullptr);
    ~OwnerDrawButtonGroup() override;

    void addButton(OwnerDrawButton *button);
    void removeButton(OwnerDrawButton *button);
    QList<OwnerDrawButton *> buttons() const;

    // Index of the checked member, -1 when none is checked.
    int checkedIndex() const;
    OwnerDrawButton *checkedButton() const;
    // Checks the member at index and unchecks the others, without
    // notification; -1 unchecks every member.
    void setCheckedIndex(int index);

signals:
    // A member reported a click (after its state changed).
    void buttonClicked(int index);

private:
    QList<QPointer<OwnerDrawButton>> m_buttons;
};
