#include "ui/dialogs/SlotFlagDialog.h"

#include "ui/controls/DialogUnits.h"
#include "ui/controls/HandCursorButton.h"
#include "ui/dialogs/DialogButtons.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>

namespace {

// Layout in dialog units.
constexpr int Width = 150;
constexpr int Height = 62;
constexpr QRect GroupRect(7, 4, 136, 32);
constexpr QRect FirstRect(8, 14, 58, 12);   // inside the group
constexpr QRect SecondRect(74, 14, 58, 12); // inside the group
constexpr QRect OkRect(16, 42, 50, 14);
constexpr QRect CancelRect(84, 42, 50, 14);

} // namespace

SlotFlagDialog::SlotFlagDialog(const Texts &texts, int initialIndex, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(texts.caption);
    setFont(DialogUnits::dialogFont());
    const DialogUnits &u = DialogUnits::standard();
    setFixedSize(u.size(Width, Height));

    m_group = new QGroupBox(texts.group, this);
    m_group->setObjectName(QStringLiteral("group"));
    m_group->setGeometry(u.rect(GroupRect));

    m_first = new QRadioButton(texts.first, m_group);
    m_first->setObjectName(QStringLiteral("radio%1").arg(texts.firstId));
    m_first->setGeometry(u.rect(FirstRect));
    m_second = new QRadioButton(texts.second, m_group);
    m_second->setObjectName(QStringLiteral("radio%1").arg(texts.secondId));
    m_second->setGeometry(u.rect(SecondRect));
    auto *group = new QButtonGroup(this);
    group->addButton(m_first, 0);
    group->addButton(m_second, 1);
    (initialIndex == 1 ? m_second : m_first)->setChecked(true);

    const DialogButtons okCancel = DialogButtons::add(this, u, OkRect, CancelRect);
    m_ok = okCancel.ok;
    m_cancel = okCancel.cancel;

    (initialIndex == 1 ? m_second : m_first)->setFocus();
}

int SlotFlagDialog::choice() const
{
    return m_second->isChecked() ? 1 : 0;
}
