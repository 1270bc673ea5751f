#pragma once

#include "model/ProgramImage.h"

#include <QByteArray>
#include <QString>

// The "$" parameter commands: "$", a three-digit code, usually a channel
// digit, then fixed-width decimal fields. Outputs A..F are channels "0".."5";
// inputs are "1" and "2", and "0" addresses both (linked inputs).
namespace ParameterCommands {

// Checks `body` (the frame without "(" and the id): known code, channel
// digit, field widths (digits only) and value ranges; when all is well the
// change is made in `image` and an empty string is returned. Otherwise
// `image` is unchanged and the text says what is wrong.
QString apply(const QByteArray &body, ProgramImage &image);

} // namespace ParameterCommands
