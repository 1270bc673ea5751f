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
    // Estimated seconds of each way, both ending with the read-back that
    // verifies it: the bodies' exchanges (their fixed waits, and the line's
    // time where it outlasts them), or one whole download.
    double commandSeconds = 0.0;
    double downloadSeconds = 0.0;
    // The read-back both ways end with (part of both figures above).
    double readBackSeconds = 0.0;

    bool empty() const { return bodies.isEmpty() && downloadOnly.isEmpty(); }
    bool needsDownload() const { return !downloadOnly.isEmpty(); }
    // The way to take: commands when they can carry everything and are not
    // slower than a download.
    bool byCommands() const { return !needsDownload() && commandSeconds <= downloadSeconds; }
};

namespace ParameterPlanner {

// The line speed the estimates assume, and the bits each character takes
// (start, eight data bits, stop).
constexpr int BaudRate = 19200;
constexpr int BitsPerCharacter = 10;

// The plan that takes a device holding `from` to `to`.
ParameterPlan between(const ProgramImage &from, const ProgramImage &to);

// The estimates the plan is made of, in seconds.
double lineSeconds(qsizetype characters);
// One parameter exchange answered at the first try: the settling wait, the
// frame "(" id body out and its echo back, the reply wait.
double exchangeSeconds(const QByteArray &body);
// The whole-program frame and the wait after it.
double wholeDownloadSeconds();
// "Q000", the wait and the 1030 characters of the answer.
double uploadSeconds();

} // namespace ParameterPlanner
