/*
 * Keeps an optional LineRecord: without a path m_record stays null and watch() and finish() do
 * nothing, so commands can call them unconditionally.
 */
#include "ToolRecord.h"

#include "link/LineRecord.h"
#include "link/PortLink.h"

// Defined here, where LineRecord is complete, because the unique_ptr must be able to delete it.
ToolRecord::ToolRecord() = default;
ToolRecord::~ToolRecord() = default;

QCommandLineOption ToolRecord::option()
{
    return QCommandLineOption(QStringLiteral("record"), QString(), QStringLiteral("file"));
}

bool ToolRecord::open(const QString &path, const QString &command, ToolIo io)
{
    m_command = command;
    if (path.isEmpty())
        return true;
    QString error;
    m_record = LineRecord::create(path, QLatin1String("corvane-tool ") + command, &error);
    if (!m_record) {
        io.err << command << ": " << error << "\n";
        io.err.flush();
        return false;
    }
    return true;
}

void ToolRecord::watch(PortLink &link) const
{
    if (m_record)
        m_record->watch(link, "tool");
}

void ToolRecord::finish(ToolIo io)
{
    if (!m_record)
        return;
    const QString problem = m_record->problem();
    // The problem text is copied first, since reset() destroys the record it came from.
    m_record.reset();
    if (!problem.isEmpty()) {
        io.err << m_command << ": " << problem << "\n";
        io.err.flush();
    }
}
