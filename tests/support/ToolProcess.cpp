#include "ToolProcess.h"

#include <QProcess>

ToolRun runTool(const QStringList &args, int timeoutMs)
{
    QProcess p;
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
