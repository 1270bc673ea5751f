#pragma once

#include "model/ProgramImage.h"

#include <QByteArray>

#include <array>

// One program slot of the device's memory. The slot's recall lock and write
// protection are the `recallLock` and `writeProtect` bytes of its image.
struct ProgramSlot {
    bool used = false;
    ProgramImage image;

    bool operator==(const ProgramSlot &) const = default;
    bool isProtected() const { return used && image.byte(ImageOffset::writeProtect) != 0; }
    bool isRecallLocked() const { return used && image.byte(ImageOffset::recallLock) != 0; }
};

// Everything the device keeps: the program it is running, its 51 program
// slots, its information text and the front-panel lock.
struct DeviceState {
    static constexpr int SlotCount = 51;    // 000 .. 050
    static constexpr int ReservedSlot = 0;  // never holds a program
    static constexpr int FactorySlot = 1;   // the factory program, always protected
    static constexpr int FirstFreeSlot = 2; // first slot a store into "000" may pick
    static constexpr int InfoLength = 256;

    ProgramImage current;
    std::array<ProgramSlot, SlotCount> programSlots;
    QByteArray deviceInfo = QByteArray(InfoLength, '.');
    bool panelLocked = false;

    bool operator==(const DeviceState &) const = default;

    // The state of a device fresh from the factory: slot 001 holds the
    // factory program, which is also the current program.
    static DeviceState factory();
    static ProgramImage factoryProgram();
    static QByteArray factoryInfo();

    // First empty slot from 002 on, or -1 when all are used.
    int firstFreeSlot() const;
};
