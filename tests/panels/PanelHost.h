#pragma once

#include "FakeDevice.h"
#include "FakeSerialLink.h"
#include "FakeWaiter.h"
#include "RecordingObserver.h"

#include "link/DeviceController.h"
#include "link/DeviceSession.h"
#include "model/BandActiveFlags.h"
#include "model/ProgramImage.h"
#include "response/ResponseGraph.h"
#include "ui/panels/PanelContext.h"
#include "ui/panels/Selection.h"

#include <QList>
#include <QWidget>

// What the main window gives a panel, for panel tests: a program image, the
// band switches, the selection, a device controller on a fake link with a
// well-behaved device behind it (offline until goOnline()), the graph, and a
// page area to create the panels in. The link-group update does what the
// main window does to the selection and records its calls.
class PanelHost : public PanelContext
{
public:
    PanelHost();
    ~PanelHost() override;

    // PanelContext
    ProgramImage &image() override { return m_image; }
    BandActiveFlags &bandFlags() override { return m_flags; }
    Selection &selection() override { return m_selection; }
    DeviceController &device() override { return *m_controller; }
    void updateLinkGroup(int output) override;
    ResponseGraph &graph() override { return m_graph; }
    void graphDrawn() override { ++graphShown; }

    // The page area (shown, 105 x 152 dialog units), parent of the panels.
    QWidget *pageArea() const { return m_pageArea; }

    // A connected session with device "01" on an open port.
    void goOnline();
    // The command bodies written since the last call (frames without "(" and
    // the device id; meter requests left out).
    QList<QByteArray> takeBodies();

    FakeWaiter clock;
    FakeSerialLink link;
    FakeDevice device_;
    RecordingObserver observer;
    DeviceSession session;
    QList<int> linkGroupUpdates; // outputs passed to updateLinkGroup()
    int graphShown = 0;          // graphDrawn() calls

private:
    ProgramImage m_image;
    BandActiveFlags m_flags;
    Selection m_selection;
    ResponseGraph m_graph;
    std::unique_ptr<DeviceController> m_controller;
    QWidget *m_pageArea;
    int m_bodiesTaken = 0;
};
