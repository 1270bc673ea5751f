/*
 * Starts the tool as a child process, waits for it and collects its exit code and output; the
 * shorter overload passes an empty setup.
 */
#include "ToolProcess.h"

#include <QProcess>

#include <csignal>

#include <sys/resource.h>

ToolRun runTool(const QStringList &args, int timeoutMs)
{
    return runTool(args, ToolSetup{}, timeoutMs);
}

ToolRun runTool(const QStringList &args, const ToolSetup &setup, int timeoutMs)
{
    QProcess p;
    if (!setup.outputFile.isEmpty())
        p.setStandardOutputFile(setup.outputFile);
    if (setup.fileSizeLimit >= 0) {
        const auto limit = rlim_t(setup.fileSizeLimit);
        // This runs in the child before the tool is loaded, so the test process keeps its own
        // limit. Only the soft limit changes; the hard one stays as read.
        p.setChildProcessModifier([limit] {
            std::signal(SIGXFSZ, SIG_DFL);
            rlimit r{};
            getrlimit(RLIMIT_FSIZE, &r);
            r.rlim_cur = limit;
            setrlimit(RLIMIT_FSIZE, &r);
        });
    }
    p.start(QStringLiteral(CORVANE_TOOL_PATH), args);
    ToolRun r;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}
