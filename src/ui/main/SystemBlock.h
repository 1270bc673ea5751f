#pragma once

#include "RoutingDiagram.h"

class ChannelMatrix;
class DialogUnits;
class LinkStatusDisplay;
class PictureView;
class ProgramImage;
class QComboBox;
class QImage;
class QWidget;

// "System Block...": the channel strips with the routing lines, the row
// captions, "Chn Source", "Chn Status" with the link-group letters and the
// channel matrix. Its controls are children of the
// window, placed in the window's dialog units; the window connects them.
class SystemBlock
{
public:
    SystemBlock(QWidget *window, const DialogUnits &units, const ProgramImage &image);

    // Draws the routing lines of the image again and shows them.
    void redrawRouting(const ProgramImage &image);
    const QImage &routingImage() const { return m_routing.image(); }
    // The mute cells as the image has them.
    void showMutes(const ProgramImage &image);

    ChannelMatrix *matrix() const { return m_matrix; }
    LinkStatusDisplay *linkStatus() const { return m_linkStatus; }
    QComboBox *source() const { return m_source; }

private:
    RoutingDiagram m_routing;
    PictureView *m_routingView = nullptr;
    ChannelMatrix *m_matrix = nullptr;
    LinkStatusDisplay *m_linkStatus = nullptr;
    QComboBox *m_source = nullptr;
};
