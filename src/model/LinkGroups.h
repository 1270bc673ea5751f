#pragma once

#include <QString>

#include <array>

// Link groups of the outputs: each output's link mask holds the outputs of
// its group, bit 5 = A .. bit 0 = F. The output panels always edit the first
// output (the lead) of the group of the output that was clicked.
namespace LinkGroups {

// The mask as two hex digits, each written as four binary digits; the
// characters 2 .. 7 belong to A .. F ("1" = in the group).
QString linkText(int mask);

// Whether output `member` (0 = A .. 5 = F) is in the group of `mask`.
inline bool contains(int mask, int member)
{
    return (mask & 0xFF) & (0x20 >> member);
}

// The first output of the group (A before F); A when the mask holds none.
int leadOutput(int mask);

// The row of each output A .. F in the link setting (0 .. 5): outputs in one
// row form one group.
using GroupIndices = std::array<int, 6>;
using Masks = std::array<int, 6>;

// The rows from the masks: for each output k in turn, every member of k's
// mask goes to row k, so a later output overrides an earlier one. An output
// that no mask holds keeps its row.
void groupsFromMasks(const Masks &masks, GroupIndices &groups);
// The mask of each output: the bits of every output in its row, its own
// included.
Masks masksFromGroups(const GroupIndices &groups);

} // namespace LinkGroups
