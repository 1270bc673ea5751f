#include "ui/dialogs/InputSelectDialog.h"

#include "ui/controls/DialogUnits.h"
#include "ui/dialogs/DialogButtons.h"

#include <QButtonGroup>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Layout in dialog units.
constexpr int Width = 181;
constexpr int Height = 87;
struct ModeButton {
    const char *text;
    QRect rect;
};
constexpr ModeButton Modes[] = {
    {"Analog  2 Channel", {9, 13, 80, 10}},          {"Digital 2 Channel", {9, 32, 80, 10}},
    {"Anolog Mono Mix", {94, 13, 80, 10}},           {"Digital Mono Mix", {94, 32, 80, 10}},
    {"Analog+Digital 2 Channel", {43, 51, 100, 10}},
};
constexpr QRect OkRect(64, 70, 50, 14);
constexpr QRect CancelRect(120, 70, 50, 14);

} // namespace

InputSelectDialog::InputSelectDialog(int mode, QWidget *mainWindow)
    : QDialog(mainWindow)
    , m_mainWindow(mainWindow)
    , m_group(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("InputSelectDialog"));
    setWindowTitle(QStringLiteral("Input Select"));
    setFont(DialogUnits::dialogFont());
    const DialogUnits &u = DialogUnits::standard();
    setFixedSize(u.size(Width, Height));

    for (int m = 0; m < ModeCount; ++m) {
        auto *button = new QRadioButton(QLatin1String(Modes[m].text), this);
        button->setObjectName(QStringLiteral("radio%1").arg(modeId(m)));
        QRect r = u.rect(Modes[m].rect);
        r.setWidth(qMax(r.width(), button->sizeHint().width())); // never cut a text
        button->setGeometry(r);
        m_group->addButton(button, m);
        m_modes << button;
    }
    m_modes.at(mode >= 0 && mode < ModeCount ? mode : 0)->setChecked(true);
    connect(m_group, &QButtonGroup::idClicked, this, &InputSelectDialog::modeChosen);

    const DialogButtons okCancel = DialogButtons::add(this, u, OkRect, CancelRect, QStringLiteral("Ok"));
    m_ok = okCancel.ok;
    m_cancel = okCancel.cancel;
    m_cancel->hide();

    m_modes.at(this->mode())->setFocus();
}

int InputSelectDialog::mode() const
{
    return qMax(0, m_group->checkedId());
}

void InputSelectDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_mainWindow)
        move(m_mainWindow->window()->pos() + OffsetFromMainWindow);
}
