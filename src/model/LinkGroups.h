#pragma once

#include <QString>

// Link groups of the outputs: each output's link mask holds the outputs of
// its group, bit 5 = A .. bit 0 = F. The output panels always edit the first
// output (the lead) of the group of the output that was clicked.
namespace LinkGroups {

// The mask as two hex digits, each written as four binary digits; the
// characters 2 .. 7 belong to A .. F ("1" = in the group).
QString linkText(int mask);

// Whether output `member` (0 = A .. 5 = F) is in the group of `mask`.
inline bool contains(int mask, int member) { return (mask & 0xFF) & (0x20 >> member); }

// The first output of the group (A before F); A when the mask holds none.
int leadOutput(int mask);

} // namespace LinkGroups
