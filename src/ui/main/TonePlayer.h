#pragma once

#include <QBuffer>
#include <QObject>

#include <memory>

class QAudioSink;

// The program's two signals through the audio output: success is one 500 Hz
// tone of 200 ms, failure two 1000 Hz tones of 200 ms one after the other.
// Tones play in the background; where the machine has no audio output, or
// it fails, they are silent.
class TonePlayer : public QObject
{
    Q_OBJECT

public:
    enum class Signal { Success, Failure };

    explicit TonePlayer(QObject *parent = nullptr);
    ~TonePlayer() override;

    void play(Signal signal);

    // 16-bit mono samples of a signal at the given rate (for tests).
    static QByteArray samples(Signal signal, int sampleRate);

    // Number of signals asked for so far (also when silent).
    int requested() const { return m_requested; }

private:
    // The sink is stopped this long after its signal should have ended.
    static constexpr int ReleaseAfterMs = 300;

    std::unique_ptr<QAudioSink> m_sink;
    QBuffer m_buffer;
    QByteArray m_data;
    int m_requested = 0;
    int m_played = 0; // signals handed to a sink
};
