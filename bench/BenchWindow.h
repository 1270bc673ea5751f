#pragma once

#include "SimulatorHost.h"

#include "link/ConnectSequence.h"
#include "model/ProgramImage.h"
#include "ui/main/MainWindow.h"
#include "ui/main/UserPrompts.h"

#include <QTest>

#include <cstdio>
#include <memory>

// Starts the virtual device, shows a main window beside it and, with
// `connect`, connects the window to device `deviceNumber` without a
// download. false (with the reason on stderr) when a step fails.
inline bool openBenchWindow(SimulatorHost &host, ProgramImage &image, UserPrompts &prompts,
                            std::unique_ptr<MainWindow> &window, bool connect, int deviceNumber)
{
    QString error;
    if (!host.start(&error)) {
        std::fprintf(stderr, "simulator: %s\n", qPrintable(error));
        return false;
    }
    MainWindow::Parts parts;
    parts.prompts = &prompts;
    parts.backdrop = false;
    window = std::make_unique<MainWindow>(image, parts);
    window->move(20, 20);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        return false;
    if (!connect)
        return true;
    window->session().portIndex = 0;
    ConnectRequest request;
    request.deviceNumber = deviceNumber;
    request.portPath = host.portPath();
    if (window->device().connectDevice(request).outcome != ConnectSequence::Outcome::Connected) {
        std::fprintf(stderr, "could not connect to the virtual device\n");
        return false;
    }
    return true;
}
