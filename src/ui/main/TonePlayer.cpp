#include "TonePlayer.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>
#include <QTimer>
#include <QtEndian>

#include <cmath>

namespace {

constexpr int SampleRate = 22050;

void appendTone(QByteArray &out, double hz, int ms, int sampleRate)
{
    const int n = sampleRate * ms / 1000;
    const int fade = sampleRate / 200; // 5 ms ramps, no clicks
    for (int i = 0; i < n; ++i) {
        double gain = 0.35;
        if (i < fade)
            gain *= double(i) / fade;
        else if (i > n - fade)
            gain *= double(n - i) / fade;
        const auto v = qint16(std::lround(gain * 32767.0 * std::sin(2.0 * M_PI * hz * i / sampleRate)));
        char bytes[2];
        qToLittleEndian(v, bytes);
        out.append(bytes, 2);
    }
}

void appendSilence(QByteArray &out, int ms, int sampleRate)
{
    out.append(QByteArray(sampleRate * ms / 1000 * 2, '\0'));
}

} // namespace

TonePlayer::TonePlayer(QObject *parent)
    : QObject(parent)
{ }

TonePlayer::~TonePlayer()
{
    if (m_sink)
        m_sink->stop();
}

QByteArray TonePlayer::samples(Signal signal, int sampleRate)
{
    QByteArray out;
    if (signal == Signal::Success) {
        appendTone(out, 500.0, 200, sampleRate);
    } else {
        appendTone(out, 1000.0, 200, sampleRate);
        appendSilence(out, 30, sampleRate);
        appendTone(out, 1000.0, 200, sampleRate);
    }
    return out;
}

void TonePlayer::play(Signal signal)
{
    ++m_requested;
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return;
    QAudioFormat format;
    format.setSampleRate(SampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format))
        return;

    if (m_sink)
        m_sink->stop();
    m_buffer.close();
    m_data = samples(signal, SampleRate);
    m_buffer.setData(m_data);
    m_buffer.open(QIODevice::ReadOnly);
    m_sink = std::make_unique<QAudioSink>(device, format);
    // The whole signal in the sink's own buffer: a wait that blocks this
    // thread right after the tone starts cannot starve it.
    m_sink->setBufferSize(qsizetype(m_data.size()));
    m_sink->start(&m_buffer);

    // Once the signal has played, the output is let go: an idle sink would
    // keep asking its empty source for more.
    const int playMs = int(qint64(m_data.size()) * 1000 / (2 * SampleRate));
    const int played = ++m_played;
    QTimer::singleShot(playMs + ReleaseAfterMs, this, [this, played] {
        if (played == m_played && m_sink && m_sink->state() != QAudio::ActiveState)
            m_sink->stop();
    });
}
