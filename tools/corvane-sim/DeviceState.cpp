/*
 * Builds the state a new device starts with and finds room for a program to be stored. factory()
 * creates the factory program twice, for slot 001 and as the current program, so changes to the
 * running program do not reach the slot.
 */
#include "DeviceState.h"

ProgramImage DeviceState::factoryProgram()
{
    ProgramImage image;
    image.setProgramId(FactorySlot);
    image.setByte(ImageOffset::programValid, 1);
    image.setByte(ImageOffset::recallLock, 0);
    image.setByte(ImageOffset::writeProtect, 1);
    image.setProgramName("Factory Program");
    image.setProgramInfo("Flat: every band off, crossovers open, all gains 0 dB; A, B, C from IN-1, D, E, F from IN-2");
    return image;
}

QByteArray DeviceState::factoryInfo()
{
    return padText("Corvane virtual processor, 2 inputs, 6 outputs, 51 program slots", InfoLength);
}

DeviceState DeviceState::factory()
{
    DeviceState s;
    // isProtected() needs this flag as well as the image's writeProtect byte.
    s.programSlots[FactorySlot].used = true;
    s.programSlots[FactorySlot].image = factoryProgram();
    s.current = factoryProgram();
    s.deviceInfo = factoryInfo();
    s.panelLocked = false;
    return s;
}

int DeviceState::firstFreeSlot() const
{
    for (int n = FirstFreeSlot; n < SlotCount; ++n)
        if (!programSlots[size_t(n)].used)
            return n;
    return -1;
}
