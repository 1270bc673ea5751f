#pragma once

#include "ToolCommands.h"

// Equaliser exchange with other programs, and comparing programs.
int cmdEq(const QStringList &args, ToolIo io);
int cmdDiff(const QStringList &args, ToolIo io);
