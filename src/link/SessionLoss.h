#pragma once

#include "LinkContext.h"

class ProgramImage;

// The one way a session ends when its device vanished, whichever port saw
// it go: the main window's (DeviceController) or one a dialog opened for
// itself (the program list's). The port has already closed itself.
//
// Shows "Serial Port Lost..." and sounds the failure tone. A connected
// session stops being connected: the link-idle flag is cleared, the
// connection status line gets "------No Connected" and the observer hears
// connectedChanged(false), which stops the meter timer and grays what needs
// a device.
//
// The exchange that was running when the device went away says nothing
// more: it sees its port closed and returns quietly.
void endLostSession(const LinkContext &context, const ProgramImage &image);
