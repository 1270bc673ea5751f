#include "ui/dialogs/ProgramMemoryContext.h"

#include "link/SerialPortLink.h"
#include "link/SessionLoss.h"

QString ProgramMemoryContext::sessionPortPath() const
{
    return portPath ? portPath() : link.portName();
}

void ProgramMemoryContext::reportDeviceLost() const
{
    endLostSession(linkContext(), image);
}

std::unique_ptr<SerialLink> ProgramMemoryContext::newListLink() const
{
    if (makeListLink)
        return makeListLink();
    return std::make_unique<SerialPortLink>();
}
