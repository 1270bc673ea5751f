#pragma once

#include "DeviceLog.h"
#include "RecordingPrompts.h"
#include "WindowDriving.h"

#include "SimulatorHost.h"

#include "model/ProgramImage.h"
#include "ui/main/MainWindow.h"

#include <QDialog>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

// The program's main window on the real serial adapter and real waits, with
// the virtual device on a pseudo-terminal as COM1 and the window's questions
// recorded, for the tests that drive the window against the device. The
// settings live in a temporary folder; files of the test go in another.
//
//     DeviceWindowRig rig;
//     rig.setUp();                            // initTestCase()
//     rig.start(DeviceState::factory());      // device, then the window
//     rig.connectThroughTheDeviceList();
//     rig.openPage(1101);
//     ... rig.window(), rig.image, rig.log(), rig.host(), rig.prompts() ...
//     rig.stop();                             // cleanup()
struct DeviceWindowOptions {
    QString linkName = QStringLiteral("com1"); // the device's link, in the rig's folder
    bool pacing = false;                       // the device at the pace of the line
    bool activate = true;                      // wait for the window to be active, not only exposed
};

class DeviceWindowRig
{
public:
    using Options = DeviceWindowOptions;

    explicit DeviceWindowRig(int deviceNumber = 1);
    ~DeviceWindowRig();
    DeviceWindowRig(const DeviceWindowRig &) = delete;
    DeviceWindowRig &operator=(const DeviceWindowRig &) = delete;

    // Both folders made, every QSettings in the first: call it once, before
    // any window is made.
    void setUp();
    // A path in the folder for the test's own files.
    QString filePath(const QString &name) const;

    // The device holding `state`, then the window (a `Window`, a MainWindow
    // or a class of the test's made from it) on the start-up image, shown.
    // Fails the test when the device cannot start.
    template <typename Window = MainWindow> void start(const DeviceState &state, const Options &options = {})
    {
        if (!startDevice(state, options))
            return;
        image.resetToDefaults();
        m_prompts = std::make_unique<RecordingPrompts>();
        m_window = std::make_unique<Window>(image, partsOnPort(*m_prompts, m_host->portPath()));
        showWindow(options.activate);
    }
    // The window, its prompts, the device and its log go, in that order.
    void stop();
    // The window goes; the device stays.
    void closeWindow() { m_window.reset(); }

    // Double-clicks the device in the window's list; `answer` answers the
    // Connect dialog (by default: the first port, then "Connect"). The
    // session is up afterwards.
    void connectThroughTheDeviceList(const std::function<int(QDialog &)> &answer = {});
    // The same with "Disconnect" (or `answer`); the session is down afterwards.
    void disconnectThroughTheDeviceList(const std::function<int(QDialog &)> &answer = {});
    // Clicks the cell of the window that opens a page (control id `cellId`).
    void openPage(int cellId);

    MainWindow &window() const { return *m_window; }
    RecordingPrompts &prompts() const { return *m_prompts; }
    SimulatorHost &host() const { return *m_host; }
    DeviceLog &log() const { return *m_log; }

    const int deviceNumber;
    ProgramImage image; // the window's program

private:
    bool startDevice(const DeviceState &state, const Options &options);
    void showWindow(bool activate);

    QTemporaryDir m_settings;
    QTemporaryDir m_files;
    std::unique_ptr<DeviceLog> m_log; // outlives the host, which reports to it until it stops
    std::unique_ptr<SimulatorHost> m_host;
    std::unique_ptr<RecordingPrompts> m_prompts;
    std::unique_ptr<MainWindow> m_window;
};
