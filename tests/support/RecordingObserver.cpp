/*
 * Each callback first stores its arguments in a public list or field, then sends one line to
 * log(), which drops it when no transcript was given. The transcript is borrowed and has to
 * outlive the observer.
 */
#include "RecordingObserver.h"

#include "Transcript.h"

RecordingObserver::RecordingObserver(Transcript *transcript)
    : m_transcript(transcript)
{ }

void RecordingObserver::log(const QString &line)
{
    if (m_transcript)
        m_transcript->add(line);
}

void RecordingObserver::statusMessage(const QString &text)
{
    messages.append(text);
    log(QLatin1String("status ") + text);
}

void RecordingObserver::connectionStatus(const QString &line)
{
    lines.append(line);
    log(QLatin1String("line ") + line);
}

void RecordingObserver::tone(Tone t)
{
    tones.append(t);
    // Whatever is not Success is logged as a failure.
    log(t == Tone::Success ? QStringLiteral("tone success") : QStringLiteral("tone failure"));
}

void RecordingObserver::warning(const QString &title, const QString &text)
{
    warnings.append(title + QLatin1String(": ") + text);
    log(QLatin1String("warning ") + title + QLatin1String(": ") + text);
}

void RecordingObserver::programReplaced(ProgramReplacement how)
{
    ++replacedCount;
    replacements.append(how);
    log(QStringLiteral("replaced"));
}

void RecordingObserver::connectedChanged(bool connected)
{
    connectedChanges.append(connected);
    log(connected ? QStringLiteral("connected 1") : QStringLiteral("connected 0"));
}

void RecordingObserver::meterUpdate(const MeterReading &reading, const MeterLamps &lamps)
{
    readings.append(reading);
    // Only the latest lamps are kept, while the readings pile up; the logged line carries no
    // values.
    lastLamps = lamps;
    log(QStringLiteral("meters"));
}
