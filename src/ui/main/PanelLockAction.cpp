#include "PanelLockAction.h"

#include "UserPrompts.h"

#include "link/DeviceController.h"
#include "link/PanelLockExchange.h"
#include "ui/dialogs/PanelLockDialog.h"

PanelLockAction::PanelLockAction(QWidget *window, DeviceController &device, UserPrompts &prompts)
    : m_window(window)
    , m_device(device)
    , m_prompts(prompts)
{ }

void PanelLockAction::run()
{
    PanelLockExchange exchange(m_device.context());
    bool noAnswer = false;
    const PanelLockExchange::State state = exchange.query(&noAnswer);
    if (noAnswer)
        showNoAnswer();

    int value = PanelLockDialog::None;
    if (state == PanelLockExchange::State::Locked)
        value = PanelLockDialog::Lock;
    else if (state == PanelLockExchange::State::Unlocked)
        value = PanelLockDialog::Unlock;
    PanelLockDialog dialog(value, m_window);
    if (m_prompts.execDialog(dialog) != QDialog::Accepted)
        return;

    // Nothing checked unlocks.
    const bool lock = dialog.value() == PanelLockDialog::Lock;
    if (exchange.apply(lock) != PanelLockExchange::Outcome::Done)
        showNoAnswer();
}

void PanelLockAction::showNoAnswer()
{
    m_prompts.showMessage(m_window, UserPrompts::Icon::Error, QLatin1String(PanelLockExchange::NoAnswerTitle),
                          QLatin1String(PanelLockExchange::NoAnswerText));
}
