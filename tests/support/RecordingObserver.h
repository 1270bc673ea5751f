#pragma once

#include "link/LinkObserver.h"
#include "link/MeterFrame.h"

#include <QList>
#include <QStringList>

class Transcript;

// A LinkObserver that remembers everything, for tests. With a Transcript it
// also writes each call there as one line, in order with the link's frames.
class RecordingObserver : public LinkObserver
{
public:
    explicit RecordingObserver(Transcript *transcript = nullptr);

    void statusMessage(const QString &text) override;
    void connectionStatus(const QString &line) override;
    void tone(Tone tone) override;
    void warning(const QString &title, const QString &text) override;
    void programReplaced(ProgramReplacement how) override;
    void connectedChanged(bool connected) override;
    void meterUpdate(const MeterReading &reading, const MeterLamps &lamps) override;

    QStringList messages; // command status line, in order
    QStringList lines;    // connection status line, in order
    QList<Tone> tones;
    QStringList warnings; // "TITLE: TEXT"
    int replacedCount = 0;
    QList<ProgramReplacement> replacements;
    QList<bool> connectedChanges;
    QList<MeterReading> readings;
    MeterLamps lastLamps;

    int failureTones() const { return int(tones.count(Tone::Failure)); }
    int successTones() const { return int(tones.count(Tone::Success)); }

private:
    void log(const QString &line);
    Transcript *m_transcript;
};
