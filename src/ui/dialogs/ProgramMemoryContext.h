#pragma once

#include "link/LinkContext.h"
#include "link/ProgramListPort.h"
#include "link/ProgramMemory.h"
#include "link/SlotStatus.h"

#include <QString>

#include <functional>
#include <memory>

class DialogPrompts;
class LinkObserver;
class ProgramImage;
class SerialLink;
class Waiter;
struct DeviceSession;

// What the program memory dialogs (program list, restore, device
// information) may use of the main window. The main window owns every piece
// for its lifetime and keeps the context as a member:
//
//     ProgramMemoryContext memory{*m_link, *m_waiter, m_session, *this, m_image, *m_prompts, m_slotStatus};
//     ProgramListDialog dialog(memory, this);
//     m_prompts->execDialog(dialog);
struct ProgramMemoryContext {
    using LinkFactory = std::function<std::unique_ptr<SerialLink>()>;

    SerialLink &link; // the main window's port
    Waiter &waiter;
    DeviceSession &session;
    LinkObserver &observer; // status lines, tones, programReplaced()
    ProgramImage &image;
    DialogPrompts &prompts;      // message boxes and the small dialogs
    SlotStatusTable &slotStatus; // what the program list learnt, kept for the run

    // Device path of the session's port; empty: the path the main window's
    // port was opened on.
    std::function<QString()> portPath = {};
    // Makes the program list's own port; empty: a new SerialPortLink.
    LinkFactory makeListLink = {};

    LinkContext linkContext() const { return {link, waiter, session, observer}; }
    // The program memory on the main window's port.
    ProgramMemory memory() const { return ProgramMemory(linkContext(), image); }
    // The program list's own port (not yet opened): the main window's port
    // gives way while it exists.
    std::unique_ptr<ProgramListPort> listPort() const;
    // The device vanished under a port that a dialog opened for itself: the
    // session ends as it does when the main window's port loses the device
    // (endLostSession). Losses on the main window's port are the main
    // window's to handle.
    void reportDeviceLost() const;
    QString sessionPortPath() const;
    std::unique_ptr<SerialLink> newListLink() const;
};
