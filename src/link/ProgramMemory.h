#pragma once

#include "DeviceInfoExchange.h"
#include "LinkContext.h"
#include "LinkGuard.h"
#include "ProgramTextWrite.h"
#include "SlotDescription.h"
#include "SlotStore.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

class ProgramImage;

// The device's program memory on the main window's port, for the Restore
// Program and Device Information dialogs: each call is one exchange (the
// one-class-per-rule exchanges beneath), with the link bookkeeping kept
// here. The program list runs on a port of its own (ProgramListPort).
//
//     ProgramMemory memory(controller.context(), image);
//     const auto held = memory.hold(ProgramMemory::Reads::Whole); // for the dialog's lifetime
//     if (const auto d = memory.describe(12)) ...
class ProgramMemory
{
public:
    enum class Reads {
        AsTheyAre,
        Whole, // whole reads (read length 0) from the hold's start to its end, while the port is open
    };

    ProgramMemory(LinkContext main, ProgramImage &image);

    // Holds the meter poll off for as long as the returned guard lives (a
    // dialog's lifetime); the flag is set again at its end.
    [[nodiscard]] std::unique_ptr<LinkGuard> hold(Reads reads) const;

    // Slot descriptions, storing, the current program's texts. These run
    // inside a hold.
    std::optional<SlotDescription> describe(int slot) const;
    SlotStore::Result store(int slot) const;
    ProgramTextWrite::Outcome rename(const QByteArray &name) const;
    ProgramTextWrite::Outcome describeCurrent(const QByteArray &info) const;

    // The device information: each holds the meter poll off for itself.
    std::optional<QByteArray> readDeviceInfo() const;
    DeviceInfoExchange::Outcome writeDeviceInfo(const QByteArray &text) const;

    // The connection status line names `program` as the current program,
    // unless the device has gone (its loss has been reported).
    void showCurrentProgram(const QString &program) const;

    // The device vanished under a port a dialog opened for itself: the
    // session ends (endLostSession).
    void reportDeviceLost() const;

private:
    LinkContext m_main;
    ProgramImage &m_image;
};
