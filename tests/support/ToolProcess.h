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

// Where the tool's standard output goes, and a limit on the size of every
// file it writes.
struct ToolSetup {
    QString outputFile;        // the standard output goes here ("/dev/full"); out stays empty
    qint64 fileSizeLimit = -1; // bytes, as "ulimit -f" sets it; -1 for none. SIGXFSZ is left at its
                               // default in the tool: the tool must ignore it on its own
};

ToolRun runTool(const QStringList &args, const ToolSetup &setup, int timeoutMs = 60000);
