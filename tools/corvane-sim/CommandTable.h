#pragma once

#include <QByteArray>

// The commands the device knows, by their leading characters and the exact
// length of their body (everything after "(" and the two-digit id). Frames
// have no terminator: a frame is complete when its body has the length of
// the command it starts with.
namespace CommandTable {

enum class Match {
    NeedMore, // could still become a known command
    Complete, // a known command of exactly its length
    Unknown,  // no known command starts like this
};

Match match(const QByteArray &body);

// Length of the body of the known command `body` starts with, or -1.
int bodyLength(const QByteArray &body);

// The longest body of any command (the whole-program download).
int maxBodyLength();

} // namespace CommandTable
