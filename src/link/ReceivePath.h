#pragma once

#include <QByteArray>

struct DeviceSession;

// Collects the bytes that arrive outside the exchanges into frames and tells
// the meter poll when a complete meter frame is there.
//
// Each "(" starts a new frame; a zero byte adds nothing. When, after a batch
// of bytes, the frame collected so far is exactly 52 characters beginning
// "(" + device id + "M", a copy of it is kept as the ready meter frame: later
// bytes can never change what the poll decodes. The receive path and the
// poll both run on the user-interface thread.
class ReceivePath
{
public:
    // Nothing longer can become a meter frame before the next "(".
    static constexpr int AccumulatorLimit = 53;

    explicit ReceivePath(const DeviceSession &session);

    // Processes every byte of one read, in order.
    void feed(const QByteArray &bytes);

    bool meterFrameReady() const { return m_ready; }
    // The ready meter frame (empty when none is ready).
    QByteArray meterFrame() const { return m_frame; }
    // Clears the ready flag after the frame was decoded.
    void clearMeterFrame();
    // The characters collected since the last "(" (at most 53).
    QByteArray accumulator() const { return m_accumulator; }
    void reset();

private:
    const DeviceSession &m_session;
    QByteArray m_accumulator;
    QByteArray m_frame;
    bool m_ready = false;
};
