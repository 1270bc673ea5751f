#pragma once

#include "ProgramFields.h"

#include <QList>
#include <QString>

class ProgramImage;

// One field that holds different values in two programs.
struct FieldDifference {
    QString name;  // as ProgramFields names it
    QString first; // value text of the first program, e.g. "30 (3.0 dB)"
    QString second;
    bool operator==(const FieldDifference &) const = default;
};

namespace ProgramComparison {

enum class Scope {
    WholeProgram,   // every byte, as two configuration files hold them
    DeviceTransfer, // only what a trip through the device carries (one side is a device)
};

// The fields that differ, in show's order; empty when the programs agree.
QList<FieldDifference> compare(const ProgramImage &first, const ProgramImage &second,
                               Scope scope = Scope::WholeProgram);

} // namespace ProgramComparison
