#include "Artwork.h"

#include <QPainter>

// The pictures of the main window's popup menus.
namespace Artwork {

namespace {

constexpr int MenuPictureSize = 16;
const QColor MenuBlack(0, 0, 0);
const QColor MenuShadow(128, 128, 128);
const QColor MenuFace(192, 192, 192);
const QColor MenuWhite(255, 255, 255);

void drawProgramRestore(QPainter &p)
{
    // The chip: a dark body with pins on both sides and a notch.
    p.fillRect(QRect(4, 7, 9, 8), MenuBlack);
    p.fillRect(QRect(5, 8, 7, 6), MenuShadow);
    p.fillRect(QRect(5, 8, 7, 1), MenuFace);
    p.setPen(MenuBlack);
    for (int y = 8; y <= 13; y += 2) {
        p.drawLine(2, y, 3, y);
        p.drawLine(13, y, 14, y);
    }
    p.fillRect(QRect(7, 7, 3, 1), MenuWhite);
    // A green arrow coming down into it.
    const QColor green(0, 128, 0);
    const QColor lightGreen(0, 192, 0);
    p.fillRect(QRect(7, 0, 3, 4), green);
    p.fillRect(QRect(8, 0, 1, 4), lightGreen);
    const QPoint head[] = {{5, 4}, {11, 4}, {8, 7}};
    p.setPen(green);
    p.setBrush(lightGreen);
    p.drawPolygon(head, 3);
}

void drawProgramList(QPainter &p)
{
    // A page with a folded corner.
    const QPoint page[] = {{2, 0}, {10, 0}, {13, 3}, {13, 15}, {2, 15}};
    p.setPen(MenuBlack);
    p.setBrush(MenuWhite);
    p.drawPolygon(page, 5);
    p.setPen(MenuShadow);
    p.drawLine(10, 1, 10, 3);
    p.drawLine(10, 3, 12, 3);
    // Rows: a blue bullet and a line of text each.
    const QColor blue(0, 0, 192);
    for (int y = 5; y <= 13; y += 3) {
        p.fillRect(QRect(4, y, 2, 2), blue);
        p.fillRect(QRect(7, y, 5, 1), MenuBlack);
        p.fillRect(QRect(7, y + 1, 4, 1), MenuShadow);
    }
}

void drawDeviceInformation(QPainter &p)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(QColor(0, 0, 128), 1.0));
    p.setBrush(QColor(0, 64, 224));
    p.drawEllipse(QRectF(0.5, 0.5, 15.0, 15.0));
    p.setRenderHint(QPainter::Antialiasing, false);
    // Not pure white: the letter stays white on every skin.
    const QColor letter(250, 250, 250);
    p.fillRect(QRect(7, 3, 2, 2), letter); // the dot
    p.fillRect(QRect(6, 6, 3, 1), letter); // the stem
    p.fillRect(QRect(7, 6, 2, 6), letter);
    p.fillRect(QRect(6, 12, 4, 1), letter); // the foot
}

void drawPanelLock(QPainter &p)
{
    // The steel shackle, in greys of its own so that it keeps its look.
    const QColor steel(176, 176, 184);
    const QColor darkSteel(88, 88, 96);
    p.fillRect(QRect(4, 1, 8, 7), darkSteel);
    p.fillRect(QRect(5, 0, 6, 1), darkSteel);
    p.fillRect(QRect(5, 1, 6, 6), steel);
    p.fillRect(QRect(6, 2, 4, 6), Qt::transparent);
    p.fillRect(QRect(6, 2, 4, 5), darkSteel);
    p.fillRect(QRect(7, 3, 2, 5), Qt::transparent);
    // The brass body with its rim and the keyhole.
    const QColor brass(224, 176, 0);
    const QColor darkBrass(128, 88, 0);
    const QColor keyhole(24, 16, 0);
    p.fillRect(QRect(2, 7, 12, 9), darkBrass);
    p.fillRect(QRect(3, 8, 10, 7), brass);
    p.fillRect(QRect(3, 8, 10, 1), QColor(255, 224, 96));
    p.fillRect(QRect(7, 10, 2, 2), keyhole);
    p.fillRect(QRect(7, 12, 1, 2), keyhole);
}

} // namespace

QPixmap menuPicture(MenuPicture which)
{
    QImage image(MenuPictureSize, MenuPictureSize, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    switch (which) {
    case MenuPicture::ProgramRestore:
        drawProgramRestore(p);
        break;
    case MenuPicture::ProgramList:
        drawProgramList(p);
        break;
    case MenuPicture::DeviceInformation:
        drawDeviceInformation(p);
        break;
    case MenuPicture::PanelLock:
        drawPanelLock(p);
        break;
    }
    p.end();
    return QPixmap::fromImage(image);
}

} // namespace Artwork
