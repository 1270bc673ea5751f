#include "ui/dialogs/ProgramMemoryContext.h"

#include "link/PortLink.h"

QString ProgramMemoryContext::sessionPortPath() const
{
    return portPath ? portPath() : link.portName();
}

void ProgramMemoryContext::reportDeviceLost() const
{
    memory().reportDeviceLost();
}

std::unique_ptr<ProgramListPort> ProgramMemoryContext::listPort() const
{
    return std::make_unique<ProgramListPort>(linkContext(), image, slotStatus, newListLink());
}

std::unique_ptr<SerialLink> ProgramMemoryContext::newListLink() const
{
    if (makeListLink)
        return makeListLink();
    return std::make_unique<PortLink>();
}
