#pragma once

#include "FakeSerialLink.h"
#include "FakeWaiter.h"
#include "RecordingObserver.h"
#include "RecordingPrompts.h"

#include "VirtualDevice.h"

#include "link/DeviceController.h"
#include "link/DeviceSession.h"
#include "model/ProgramImage.h"
#include "ui/dialogs/ProgramMemoryContext.h"

#include <QList>

#include <functional>
#include <memory>

// The program memory dialogs on fake ports and a fake clock, with the
// virtual device (device 07) behind both the main window's port and the
// program list's own. An answer becomes readable once the frame and the
// answer would have crossed a 19200 baud line. A device told to hang up on
// a command (Faults::hangUpOn) takes the port away as that command is
// written; the main window's port is watched for that as the main window
// watches it (DeviceController).
struct MemoryRig {
    static constexpr int DeviceNumber = 7;

    FakeWaiter waiter;
    FakeSerialLink main{&waiter};
    FakeSerialLink *own = nullptr; // the program list's port, while it exists
    QList<QByteArray> ownWrites;   // what the program list's ports wrote
    bool ownOpens = true;
    RecordingObserver observer;
    DeviceSession session;
    ProgramImage image;
    RecordingPrompts prompts;
    SlotStatusTable slotStatus{};
    VirtualDevice device{DeviceNumber};
    ProgramMemoryContext context{main, waiter, session, observer, image, prompts, slotStatus};
    DeviceController controller{main, waiter, session, image, observer};

    MemoryRig()
    {
        session.deviceId = "07";
        session.portIndex = 0;
        session.connected = true;
        session.linkIdle = true;
        main.setPortName(QStringLiteral("/dev/fake0"));
        main.open();
        attach(main);
        context.makeListLink = [this] {
            auto link = std::make_unique<FakeSerialLink>(&waiter);
            link->setOpenSucceeds(ownOpens);
            own = link.get();
            attach(*link);
            QObject::connect(link.get(), &QObject::destroyed, [this] { own = nullptr; });
            return std::unique_ptr<SerialLink>(std::move(link));
        };
    }

    void attach(FakeSerialLink &link)
    {
        link.setResponder([this](FakeSerialLink &l, const QByteArray &frame) {
            if (&l != &main)
                ownWrites.append(frame);
            for (const Answer &a : device.receive(frame, waiter.now())) {
                if (a.hangUpAfter && a.bytes.isEmpty()) {
                    l.loseDevice();
                    return;
                }
                const int wireMs = int((frame.size() + a.bytes.size()) * 1000 / 1920) + 2;
                l.queueReply(a.bytes, wireMs + a.delayMs);
            }
        });
    }

    // Fake time passes in 5 ms steps; data that arrived on the program
    // list's port is announced as the event loop would, and `tick` runs
    // every 50 ms (the listing timer).
    void pump(int ms, const std::function<void()> &tick)
    {
        for (int t = 0; t < ms; t += 5) {
            waiter.wait(5);
            if (own && own->bytesAvailable() > 0)
                Q_EMIT own->dataReceived();
            if (tick && waiter.now() % 50 == 0)
                tick();
        }
    }

    DeviceState deviceState() const { return device.state(); }

    // Stores the device's current program, renamed, neither locked nor
    // protected, into `slot`.
    void storeOnDevice(int slot, const QByteArray &name)
    {
        DeviceState s = device.state();
        ProgramImage p = s.current;
        p.setProgramName(name);
        p.setProgramId(slot);
        p.setByte(ImageOffset::programValid, 1);
        p.setByte(ImageOffset::recallLock, 0);
        p.setByte(ImageOffset::writeProtect, 0);
        s.programSlots[size_t(slot)].used = true;
        s.programSlots[size_t(slot)].image = p;
        device.setState(s);
    }

    void setOnDevice(int slot, int offset, quint8 value)
    {
        DeviceState s = device.state();
        s.programSlots[size_t(slot)].image.setByte(offset, value);
        device.setState(s);
    }

    void setDeviceCurrent(int slot)
    {
        DeviceState s = device.state();
        s.current = s.programSlots[size_t(slot)].image;
        s.current.setProgramId(slot);
        device.setState(s);
        image.setProgramId(slot);
        image.setProgramName(s.current.programName());
        image.setProgramInfo(s.current.programInfo());
    }

    void hangUpOn(const QByteArray &command)
    {
        Faults f = device.faults();
        f.hangUpOn = command;
        device.setFaults(f);
    }

    void silenceDevice(bool silent)
    {
        Faults f = device.faults();
        f.silent = silent;
        device.setFaults(f);
    }
};
