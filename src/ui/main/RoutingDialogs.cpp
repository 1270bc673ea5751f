#include "RoutingDialogs.h"

#include "UserPrompts.h"

#include "link/CommandBodies.h"
#include "link/DeviceController.h"
#include "link/InputSelectExchange.h"
#include "link/LinkGuard.h"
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
    const LinkGuard busy(context);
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
    return accepted;
}

void RoutingDialogs::selectInput()
{
    if (m_image.inputSelectMode() > 4)
        m_image.setInputSelectMode(0);

    InputSelectDialog dialog(m_image.inputSelectMode(), m_window);
    QObject::connect(&dialog, &InputSelectDialog::modeChosen, &dialog,
                     [this, &dialog](int mode) { chooseMode(dialog, mode); });
    // Short reads while the dialog is open; whole reads again afterwards,
    // also when the port went away meanwhile: a limit left behind would cut
    // every later reply. The meter poll runs on between the exchanges.
    LinkGuard reads(m_device.context(), LinkGuard::Idle::Untouched);
    reads.limitReads(InputSelectExchange::ReadLength, LinkGuard::When::PortOpen);
    reads.restoreReadsTo(0);
    m_inputSelect = &dialog;
    m_prompts.execDialog(dialog);
    m_inputSelect = nullptr;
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
