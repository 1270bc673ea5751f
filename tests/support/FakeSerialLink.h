#pragma once

#include "link/SerialLink.h"

#include <QList>

#include <functional>

class FakeWaiter;
class Transcript;

// A scripted SerialLink. The "device" answers written frames through rules
// or a responder function; answers become readable a given time after the
// write, on the FakeWaiter's clock (without a clock, at once). Reads return
// what is readable by now, at most the read length, as a real port does.
class FakeSerialLink : public SerialLink
{
    Q_OBJECT

public:
    using Responder = std::function<void(FakeSerialLink &link, const QByteArray &frame)>;

    explicit FakeSerialLink(FakeWaiter *clock = nullptr, Transcript *transcript = nullptr, QObject *parent = nullptr);
    ~FakeSerialLink() override;

    // SerialLink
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
    void discard() override;
    QString errorText() const override;

    // Device side.
    // A written frame that starts with `prefix` is answered with `reply`,
    // readable `afterMs` later; `times` answers at most (-1 = always). Rules
    // are tried in the order added; the first one that applies answers.
    void addRule(const QByteArray &prefix, const QByteArray &reply, int afterMs = 10, int times = -1);
    // Called for every written frame that no rule answered.
    void setResponder(Responder responder);
    // Bytes readable `afterMs` from now.
    void queueReply(const QByteArray &bytes, int afterMs = 0);
    // Bytes arriving outside an exchange: readable at once and announced
    // through dataReceived(), as the event loop does.
    void arrive(const QByteArray &bytes);
    // Whether open() works (for the next opens).
    void setOpenSucceeds(bool succeeds) { m_openSucceeds = succeeds; }
    // The device vanishes: the port closes and deviceLost() is raised.
    void loseDevice(const QString &reason = QStringLiteral("device hung up"));

    // Records.
    QList<QByteArray> writes() const { return m_writes; }
    int openCount() const { return m_opens; }
    int closeCount() const { return m_closes; }

private:
    struct Pending {
        qint64 at;
        QByteArray bytes;
    };
    struct Rule {
        QByteArray prefix;
        QByteArray reply;
        int afterMs;
        int timesLeft;
    };

    qint64 now() const;
    void log(const QString &line);
    QByteArray take(bool logAs, const char *what);

    FakeWaiter *m_clock;
    Transcript *m_transcript;
    QString m_path;
    bool m_open = false;
    bool m_openSucceeds = true;
    int m_readLength = 0;
    QList<Pending> m_pending;
    QList<Rule> m_rules;
    Responder m_responder;
    QList<QByteArray> m_writes;
    int m_opens = 0;
    int m_closes = 0;
};
