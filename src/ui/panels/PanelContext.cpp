#include "PanelContext.h"

#include "link/DeviceController.h"

void PanelContext::storeAndSend(const std::function<QByteArray(ProgramImage &)> &store)
{
    device().sendParameter(store(image()));
}
