#pragma once

#include <QByteArray>

#include <functional>

struct BandActiveFlags;
class DeviceController;
class ProgramImage;
class ResponseGraph;
struct Selection;

// What an editing panel may use of the main window, and nothing more: the
// program image, the band switches, the selection, the device link, the
// link-group display and the graph.
class PanelContext
{
public:
    virtual ~PanelContext() = default;

    virtual ProgramImage &image() = 0;
    virtual BandActiveFlags &bandFlags() = 0;
    virtual Selection &selection() = 0;
    virtual DeviceController &device() = 0;

    // One edit: `store` writes the value into the program image and gives
    // the command body, which then goes to the device (only while its port
    // is open; nothing is taken back when the device does not answer).
    void storeAndSend(const std::function<QByteArray(ProgramImage &)> &store);

    // Shows the link group of `output` on the status letters and makes the
    // group's lead output the selected output. Output panels call it first
    // in their refresh.
    virtual void updateLinkGroup(int output) = 0;

    // The graph; after drawing a view into it a panel calls graphDrawn() so
    // that the window shows the new picture.
    virtual ResponseGraph &graph() = 0;
    virtual void graphDrawn() = 0;
};
