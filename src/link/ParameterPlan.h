#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

class ProgramImage;

// What takes a device holding one program to another: the parameter
// commands a panel would send for each field that differs, and what only a
// whole download can carry, with the time each way takes.
struct ParameterPlan {
    // Command bodies in the order they go out ("$021" ..., without the
    // frame's "(" id), each as the panel that edits the field sends it.
    QList<QByteArray> bodies;
    // Fields that differ and that no command sets (names as ProgramFields
    // gives them, e.g. the program's name): only a download carries them.
    QStringList downloadOnly;
    // Estimated seconds: the bodies on the wire plus each exchange's fixed
    // waits; one whole download plus the read-back that verifies it.
    double commandSeconds = 0.0;
    double downloadSeconds = 0.0;

    bool empty() const { return bodies.isEmpty() && downloadOnly.isEmpty(); }
    bool needsDownload() const { return !downloadOnly.isEmpty(); }
    // The way to take: commands when they can carry everything and are not
    // slower than a download.
    bool byCommands() const { return !needsDownload() && commandSeconds <= downloadSeconds; }
};

namespace ParameterPlanner {

// The line speed the estimates assume.
constexpr int BaudRate = 19200;

// The plan that takes a device holding `from` to `to`.
ParameterPlan between(const ProgramImage &from, const ProgramImage &to);

} // namespace ParameterPlanner
