#pragma once

#include "ToolCommands.h"

#include "link/LinkObserver.h"

// Prints the device's command status line as it changes, and warnings on
// the error stream. The status lines go to the output, or to the error
// stream where the output holds something else (diff's differences).
class PrintingObserver : public LinkObserver
{
public:
    enum class Status { ToOutput, ToErrors };

    explicit PrintingObserver(ToolIo io, Status status = Status::ToOutput)
        : m_io(io)
        , m_status(status)
    { }

    void statusMessage(const QString &text) override
    {
        QTextStream &stream = m_status == Status::ToOutput ? m_io.out : m_io.err;
        stream << text << "\n";
        stream.flush();
    }

    void warning(const QString &title, const QString &text) override
    {
        m_io.out.flush();
        m_io.err << title << ": " << text << "\n";
        m_io.err.flush();
    }

private:
    ToolIo m_io;
    Status m_status;
};
