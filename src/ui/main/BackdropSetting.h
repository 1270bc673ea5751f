#pragma once

// Whether the operator has hidden the full-screen backdrop ("Show Desktop"),
// kept in the program's settings file (key backdrop/hidden, 1 = hidden). A
// setting that is missing or cannot be read means shown.
namespace BackdropSetting {

bool hidden();
void setHidden(bool hidden);

} // namespace BackdropSetting
