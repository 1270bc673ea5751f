/*
 * Creates the main window's push buttons at fixed places and wires their clicks to callbacks. The
 * constructor fills m_buttons through add(); a caller then attaches an action directly with
 * onClick() or through a DeferredAction with onDeferredClick(). Both look the button up by id, so
 * the id must be one the constructor added.
 */
#include "CommandButtons.h"

#include "DeferredAction.h"
#include "MainWindowLayout.h"

#include "ui/controls/DialogUnits.h"
#include "ui/controls/HandCursorButton.h"

namespace L = MainWindowLayout;

CommandButtons::CommandButtons(QWidget *window, const DialogUnits &units)
    : QObject(window)
{
    add(InputSelect, QStringLiteral("Input Select"), units.rect(L::InputSelect));
    const struct {
        Id id;
        const char *text;
        L::Column column;
    } row[] = {
        {FileOpen, "File Open", L::FileOpen},
        {FileSave, "File Save", L::FileSave},
        {Program, "Program", L::ProgramButton},
        {Device, "Device", L::DeviceButton},
        {CustomConfiguration, "Custom Configuration", L::CustomConfiguration},
        {ShowDesktop, "Show  Desktop", L::ShowDesktop},
        {Exit, "Exit", L::Exit},
    };
    for (const auto &b : row)
        add(b.id, QLatin1String(b.text), units.rect(b.column.x, L::ButtonY, b.column.width, L::ButtonHeight));
}

QPushButton *CommandButtons::add(int id, const QString &text, const QRect &place)
{
    auto *b = new HandCursorButton(text, qobject_cast<QWidget *>(parent()));
    b->setObjectName(QStringLiteral("button%1").arg(id));
    b->setGeometry(place);
    // Enter does nothing in the window: no button takes it.
    b->setAutoDefault(false);
    b->setDefault(false);
    m_buttons.insert(id, b);
    return b;
}

void CommandButtons::onClick(int id, std::function<void()> action)
{
    // The wrapper takes no argument, so the checked flag that clicked() carries is dropped.
    connect(button(id), &QPushButton::clicked, this, [action = std::move(action)] { action(); });
}

void CommandButtons::onDeferredClick(int id, std::function<void()> action)
{
    auto *d = new DeferredAction(DeferredMs, std::move(action), this);
    m_deferred.insert(id, d);
    // Each click restarts the wait: clicks at 0 and 30 ms run the action once, at about 80 ms.
    connect(button(id), &QPushButton::clicked, d, &DeferredAction::arm);
}
