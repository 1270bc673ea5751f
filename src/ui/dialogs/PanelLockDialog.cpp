#include "ui/dialogs/PanelLockDialog.h"

#include "ui/controls/DialogUnits.h"
#include "ui/dialogs/DialogButtons.h"

#include <QButtonGroup>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Layout in dialog units of the dialog's own font.
constexpr int Width = 152;
constexpr int Height = 38;
constexpr QRect LockRect(19, 9, 58, 10);
constexpr QRect UnlockRect(81, 9, 66, 10);
constexpr QRect OkRect(19, 24, 50, 11);
constexpr QRect CancelRect(83, 24, 50, 11);

} // namespace

QFont PanelLockDialog::dialogFont()
{
    QFont f = DialogUnits::dialogFont();
    f.setPixelSize(qRound(f.pixelSize() * 12.0 / 8.0));
    return f;
}

DialogUnits PanelLockDialog::units()
{
    return DialogUnits(dialogFont());
}

PanelLockDialog::PanelLockDialog(int value, QWidget *parent)
    : QDialog(parent)
    , m_group(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("PanelLockDialog"));
    setWindowTitle(QStringLiteral("Panel Lock Operation"));
    setFont(dialogFont());
    const DialogUnits u = units();
    setFixedSize(u.size(Width, Height));

    m_lock = new QRadioButton(QStringLiteral("Pannel Lock"), this);
    m_lock->setObjectName(QStringLiteral("radio1260"));
    m_unlock = new QRadioButton(QStringLiteral("Pannel Unlock"), this);
    m_unlock->setObjectName(QStringLiteral("radio1261"));
    const QRect rects[] = {LockRect, UnlockRect};
    QRadioButton *buttons[] = {m_lock, m_unlock};
    for (int i = 0; i < 2; ++i) {
        QRect r = u.rect(rects[i]);
        r.setWidth(qMax(r.width(), buttons[i]->sizeHint().width())); // never cut a text
        buttons[i]->setGeometry(r);
        m_group->addButton(buttons[i], i);
    }
    if (value == Lock)
        m_lock->setChecked(true);
    else if (value == Unlock)
        m_unlock->setChecked(true);

    const DialogButtons okCancel = DialogButtons::add(this, u, OkRect, CancelRect);
    m_ok = okCancel.ok;
    m_cancel = okCancel.cancel;

    m_ok->setFocus();
}

int PanelLockDialog::value() const
{
    return m_group->checkedId(); // -1 when neither is checked
}
