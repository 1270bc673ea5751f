#pragma once

#include "DeviceLog.h"
#include "EventRecorder.h"
#include "WatchedLink.h"

#include "SimulatorHost.h"

#include "link/DeviceController.h"
#include "link/DeviceSession.h"
#include "link/Waiter.h"
#include "model/ProgramImage.h"

#include <QObject>
#include <QTimer>

// Everything the main window puts together for a session, on the real
// serial adapter and real waits, with the virtual device on a pseudo-terminal
// behind a link path that survives a hang-up, and the meter poll running as
// the main window runs it (from connecting to disconnecting).
struct SessionRig {
    SessionRig(int deviceId, const QString &linkPath, bool pacing)
        : deviceId(deviceId)
        , host(HostOptions{.deviceId = deviceId, .linkPath = linkPath, .pacing = pacing})
    {
        deviceLog.attach(host);
        session.portIndex = 0;
        meterTimer.setInterval(100);
        meterTimer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&meterTimer, &QTimer::timeout, &controller, &DeviceController::meterTick);
        observer.onConnectedChanged = [this](bool on) {
            if (on)
                meterTimer.start();
            else
                meterTimer.stop();
        };
    }

    ConnectSequence::Result connect(bool download = false)
    {
        ConnectRequest request;
        request.deviceNumber = deviceId;
        request.portPath = host.portPath();
        request.download = download;
        return controller.connectDevice(request);
    }

    ProgramImage deviceProgram() const { return host.state().current; }
    int writesOf(const QByteArray &frame) const { return int(link.calls().count(WatchedLink::writeOf(frame))); }

    int deviceId;
    DeviceLog deviceLog; // outlives the host, which reports to it until it stops
    SimulatorHost host;
    WatchedLink link;
    BlockingWaiter waiter;
    DeviceSession session;
    ProgramImage image;
    EventRecorder observer;
    DeviceController controller{link, waiter, session, image, observer};
    QTimer meterTimer;
};
