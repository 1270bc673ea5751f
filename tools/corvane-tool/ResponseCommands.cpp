#include "ToolCommands.h"

int cmdResponse(const QStringList &, ToolIo io)
{
    io.err << "response: not available in this build\n";
    return Exit::Usage;
}

int cmdGraph(const QStringList &, ToolIo io)
{
    io.err << "graph: not available in this build\n";
    return Exit::Usage;
}
