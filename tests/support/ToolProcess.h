#pragma once

#include <QString>
#include <QStringList>

// Runs the built corvane-tool with `args` and waits for it (at most
// `timeoutMs`; a tool that does not end is killed and reported with exit
// code -1; a crash gives -2).
struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
};

ToolRun runTool(const QStringList &args, int timeoutMs = 60000);
