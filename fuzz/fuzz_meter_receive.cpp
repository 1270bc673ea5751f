// Fuzzes what arrives outside the exchanges: bytes fed to the receive path in
// random chunks, as the serial port hands them over, and every meter frame it
// reports ready decoded into levels and lamps, as the meter poll does. Any
// collected text is also decoded as a frame, whatever its length.

#include "link/DeviceSession.h"
#include "link/MeterFrame.h"
#include "link/ReceivePath.h"
#include "model/ProgramImage.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void broken(const char *what)
{
    std::fprintf(stderr, "fuzz_meter_receive: %s\n", what);
    std::abort();
}

void checkLevels(const MeterReading &r)
{
    for (int v : r.inputLevels)
        if (v < MeterFrame::MinLevel || v > MeterFrame::MaxLevel)
            broken("input level outside 15 .. 130");
    for (int v : r.outputLevels)
        if (v < MeterFrame::MinLevel || v > MeterFrame::MaxLevel)
            broken("output level outside 15 .. 130");
    for (int v : r.flags)
        if (v < 0 || v > 9)
            broken("flag digit outside 0 .. 9");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider in(data, size);
    DeviceSession session;
    session.deviceId = DeviceSession::deviceIdText(in.ConsumeIntegralInRange(1, 50));
    ProgramImage image;
    image.resetToDefaults();
    for (int k = 0; k < ProgramImage::OutputCount; ++k)
        image.setLimiterIndex(k, in.ConsumeIntegralInRange(0, 53));

    ReceivePath receive(session);
    MeterLamps lamps;
    const QByteArray head = '(' + session.deviceId + 'M';
    while (in.remaining_bytes() > 0) {
        const std::string chunk = in.ConsumeBytesAsString(in.ConsumeIntegralInRange<size_t>(0, 255));
        receive.feed(QByteArray(chunk.data(), qsizetype(chunk.size())));

        const QByteArray collected = receive.accumulator();
        if (collected.size() > ReceivePath::AccumulatorLimit)
            broken("the accumulator grew past its limit");
        checkLevels(decodeMeterFrame(collected));

        if (receive.meterFrameReady()) {
            const QByteArray frame = receive.meterFrame();
            if (frame.size() != MeterFrame::Length || !frame.startsWith(head))
                broken("a ready frame is not a meter frame of this device");
            const MeterReading reading = decodeMeterFrame(frame);
            checkLevels(reading);
            lamps.update(reading, image);
            receive.clearMeterFrame();
            if (receive.meterFrameReady() || !receive.meterFrame().isEmpty())
                broken("a cleared frame is still there");
        }
    }
    return 0;
}
