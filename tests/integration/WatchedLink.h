#pragma once

#include "link/SerialPortLink.h"

#include <QStringList>

// The real serial adapter, with a record of what the link layer asked of it:
// every open, close and written frame, in order ("open", "close",
// "write (07hello"). Calls and signals pass through unchanged.
class WatchedLink : public SerialLink
{
    Q_OBJECT

public:
    explicit WatchedLink(QObject *parent = nullptr);

    void setPortName(const QString &path) override;
    QString portName() const override;
    bool open() override;
    void close() override;
    bool isOpen() const override;
    void setReadLength(int length) override;
    int readLength() const override;
    void write(const QByteArray &bytes) override;
    QByteArray read() override;
    int bytesAvailable() override;
    QString errorText() const override;

    QStringList calls() const { return m_calls; }
    // The calls from `from` on.
    QStringList callsSince(qsizetype from) const { return m_calls.mid(from); }
    static QString writeOf(const QByteArray &frame);

private:
    SerialPortLink m_port;
    QStringList m_calls;
};
