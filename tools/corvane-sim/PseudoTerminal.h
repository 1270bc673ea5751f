#pragma once

#include <QString>

// A pseudo-terminal whose slave side stands in for the device's serial port.
// The slave is set to raw mode (no echo, no line editing, no character
// translation) and held open by us as well, so that the program may close
// and reopen its end without the line breaking. The master is non-blocking.
class PseudoTerminal
{
public:
    PseudoTerminal() = default;
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal &) = delete;
    PseudoTerminal &operator=(const PseudoTerminal &) = delete;

    bool open(QString *error);
    // Closes both ends: whoever has the slave open sees the line drop.
    void close();

    bool isOpen() const { return m_master >= 0; }
    int masterFd() const { return m_master; }
    QString slavePath() const { return m_slavePath; }
    // Bytes written to the line that the program has not read yet.
    int unreadBySlave() const;

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
};
