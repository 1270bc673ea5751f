#pragma once

#include <array>

// The device keeps its programs in 51 numbered slots, 000 to 050. Slot 000
// never holds a program of its own; slot 001 holds the factory program.
namespace ProgramSlots {
inline constexpr int Count = 51;
inline constexpr int Last = 50;
inline constexpr int Reserved = 0;
inline constexpr int Factory = 1;
constexpr bool isSlot(int slot)
{
    return slot >= 0 && slot <= Last;
}
} // namespace ProgramSlots

// What the program list learnt about one slot. The flags are set when the
// device describes the slot as in use; a slot described as empty keeps what
// it had. The table lives as long as the program.
struct SlotStatus {
    bool valid = false;
    bool recallLocked = false;
    bool isProtected = false;
};

using SlotStatusTable = std::array<SlotStatus, ProgramSlots::Count>;
