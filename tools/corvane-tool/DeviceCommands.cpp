#include "ToolCommands.h"

int cmdPull(const QStringList &, ToolIo io)
{
    io.err << "pull: not available in this build\n";
    return Exit::Usage;
}

int cmdPush(const QStringList &, ToolIo io)
{
    io.err << "push: not available in this build\n";
    return Exit::Usage;
}
