#include "RoutingDialogs.h"

#include "UserPrompts.h"

#include "link/CommandBodies.h"
#include "link/DeviceController.h"
#include "link/DeviceSession.h"
#include "link/InputSelectExchange.h"
#include "link/SerialLink.h"
#include "link/Waiter.h"
#include "model/ProgramImage.h"
#include "ui/dialogs/ChannelLinkDialog.h"

#include "ui/dialogs/InputSelectDialog.h"
#include <QRadioButton>

RoutingDialogs::RoutingDialogs(QWidget *window, ProgramImage &image, DeviceController &device, UserPrompts &prompts)
    : m_window(window)
    , m_image(image)
    , m_device(device)
    , m_prompts(prompts)
{ }

bool RoutingDialogs::editLinkGroups(const std::function<void()> &refreshViews)
{
    const LinkContext context = m_device.context();
    context.session.linkIdle = false;
    context.waiter.wait(SettleWaitMs);

    LinkGroups::Masks masks{};
    for (int k = 0; k < ProgramImage::OutputCount; ++k)
        masks[size_t(k)] = m_image.linkMask(k);
    LinkGroups::groupsFromMasks(masks, m_groups);

    ChannelLinkDialog dialog(m_groups, m_window);
    const bool accepted = m_prompts.execDialog(dialog) == QDialog::Accepted;
    if (accepted) {
        m_groups = dialog.groups();
        masks = LinkGroups::masksFromGroups(m_groups);
        for (int k = 0; k < ProgramImage::OutputCount; ++k)
            m_image.setLinkMask(k, masks[size_t(k)]);
        m_device.sendCommand(CommandBody::linkMasks(m_image));
        if (refreshViews)
            refreshViews();
    }
    context.session.linkIdle = true;
    return accepted;
}

void RoutingDialogs::selectInput()
{
    if (m_image.inputSelectMode() > 4)
        m_image.setInputSelectMode(0);

    SerialLink &link = m_device.context().link;
    InputSelectDialog dialog(m_image.inputSelectMode(), m_window);
    QObject::connect(&dialog, &InputSelectDialog::modeChosen, &dialog,
                     [this, &dialog](int mode) { chooseMode(dialog, mode); });
    if (link.isOpen())
        link.setReadLength(InputSelectExchange::ReadLength);
    m_inputSelect = &dialog;
    m_prompts.execDialog(dialog);
    m_inputSelect = nullptr;
    // Whole reads again, also when the port went away meanwhile: a limit
    // left behind would cut every later reply.
    link.setReadLength(0);
}

void RoutingDialogs::chooseMode(InputSelectDialog &dialog, int mode)
{
    m_image.setInputSelectMode(mode);
    if (InputSelectExchange(m_device.context()).send(mode) == InputSelectExchange::Outcome::Failed) {
        dialog.activateWindow();
        if (QWidget *button = dialog.modeButton(mode))
            button->setFocus();
    }
}
