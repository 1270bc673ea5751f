#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QSize>
#include <QString>

// The program's pictures, drawn in code so that they scale with the dialog
// font and need no image files. Every function returns a new picture of the
// requested size.
//
// The pictures are drawn for the screen: at pictureRatio() device pixels per
// pixel, so that they stay sharp under a scale factor of 2 or 1.5. The size
// asked for is the picture's device-independent size; where the ratio is 1
// the pictures are what they have always been. The menu pictures are the
// exception: they are drawn pixel by pixel at 16 x 16 and scaled where they
// are shown (PixelArt).
namespace Artwork {

// The pixel ratio the pictures are drawn at: the highest ratio of the
// screens (1 without a GUI application).
qreal pictureRatio();

enum class CellFunction { Crossover, Peq, Limiter, Delay, Gain };

// Caption printed on a function cell: "HPF LPF", "PEQ", "Limiter", "Delay", "Gain".
QString cellCaption(CellFunction function);

// A function cell of the channel matrix: grey and raised when not selected,
// yellow and lit when selected.
QPixmap functionCell(CellFunction function, bool selected, QSize size);

// A mute cell: grey "Mute" (sounding) or red "MUTE" (muted).
QPixmap muteCell(bool muted, QSize size);

// A link-group status letter A .. F: dark, or red while in the shown group.
QPixmap statusLetter(int output, bool red, QSize size);

// An over-level lamp above the meters: dark, or lit red.
QPixmap lamp(bool red, QSize size);

// The round lamp beside "PEQ ON": green while the input's equaliser is on,
// grey while it is off.
QPixmap peqLamp(bool green, QSize size);

// The band selector of the equaliser panels: a key with a small response
// curve on it, grey while the band is not in use, green while it is, and
// pressed (sunken, curve lit) for the band just chosen.
enum class BandSelector { Idle, InUse, Chosen };
QPixmap bandSelector(BandSelector state, QSize size);

// The band switch of the equaliser panels: "OFF" on a grey key or "ON" on a
// green one. A switch that cannot be used is drawn faded.
QPixmap bandSwitch(bool on, QSize size, bool enabled = true);

// Legend of the graph: the letters A .. F, each in the colour of its
// output's curves (six colours, A first).
QPixmap graphLegend(QSize size, const QList<QColor> &colours);

// Background of the "System Block": the channel strips the matrix sits on.
// The routing area (65 x 171 pixels at (199, 20)) is a flat field of
// routingFieldColour() that the routing redraw restores before drawing.
// `outputRows` are the y pixels of the six output rows' middles: each
// output's routing end point is joined to its row.
QImage systemBlockBackground(QSize size, const QList<int> &outputRows = {});
QColor routingFieldColour();

// Thin separator line between two output rows.
QPixmap separatorLine(QSize size);

// The program's icon (also the device icon of the device list).
QPixmap programIcon(int size);
QPixmap deviceIcon(int size);
// The device icon of an id that answered the last bus scan: the same box
// with a green frame and a lit dot.
QPixmap answeringDeviceIcon(int size);

// The picture of the full-screen backdrop (476 x 287).
QImage backdropPicture();

// The picture of the exit question (an open door).
QPixmap exitDoor(QSize size);

// --- program memory dialogs ---
// The switch of the restore dialog that starts and leaves editing of the
// current program's name and information: a key with a pencil, grey while
// the texts are only shown, green while they are being edited.
QPixmap editSwitch(bool editing, QSize size);
// --- end of program memory dialogs ---
// ---- Pictures of the main window's popup menus (16 x 16) ----
// Drawn in the classic four greys (black, 128, 192, white), which the menu
// turns into the system's colours, plus a few colours of their own.

enum class MenuPicture {
    ProgramRestore,    // a memory chip with an arrow into it
    ProgramList,       // a page with a list
    DeviceInformation, // "i" on a blue disc
    PanelLock,         // a padlock
};
QPixmap menuPicture(MenuPicture which);

} // namespace Artwork
