/*
 * Paints small pixmaps in code with QPainter, so the gallery needs no image files. The menu
 * pictures start from a shared light grey 16 x 16 tile, while the list icon, side strip and matrix
 * cell set up their own pixmaps. Each call paints afresh and returns the result by value. Since
 * these are QPixmaps, the application object must exist before a call.
 */
#include "GalleryPictures.h"

#include <QPainter>

namespace {

const QColor Black(0, 0, 0);
const QColor DarkGrey(128, 128, 128);
const QColor LightGrey(192, 192, 192);
const QColor White(255, 255, 255);

QPixmap blank()
{
    QPixmap p(16, 16);
    p.fill(LightGrey);
    return p;
}

} // namespace

namespace GalleryPictures {

QPixmap restoreProgram()
{
    QPixmap p = blank();
    QPainter g(&p);
    g.fillRect(3, 1, 10, 14, White);
    g.setPen(Black);
    // A one-pixel pen makes drawRect cover one pixel more than its width and height, so 9 x 13
    // outlines exactly the 10 x 14 area filled above.
    g.drawRect(3, 1, 9, 13);
    g.setPen(DarkGrey);
    for (int y = 4; y < 13; y += 2)
        g.drawLine(5, y, 10, y);
    g.setPen(QColor(0, 0, 255));
    g.drawLine(8, 9, 14, 9);
    g.drawLine(12, 7, 14, 9);
    g.drawLine(12, 11, 14, 9);
    return p;
}

QPixmap programList()
{
    QPixmap p = blank();
    QPainter g(&p);
    g.fillRect(1, 2, 14, 12, White);
    g.setPen(Black);
    g.drawRect(1, 2, 13, 11);
    for (int y = 5; y <= 11; y += 3) {
        g.fillRect(3, y, 2, 2, Black);
        g.setPen(DarkGrey);
        g.drawLine(6, y, 12, y);
        g.setPen(Black);
    }
    return p;
}

QPixmap deviceInformation()
{
    QPixmap p = blank();
    QPainter g(&p);
    g.fillRect(0, 4, 16, 8, DarkGrey);
    g.setPen(Black);
    g.drawRect(0, 4, 15, 7);
    g.setPen(White);
    g.drawLine(1, 5, 14, 5);
    g.fillRect(3, 8, 2, 2, QColor(0, 200, 0));
    g.fillRect(6, 8, 2, 2, QColor(0, 200, 0));
    g.fillRect(9, 8, 2, 2, QColor(255, 0, 0));
    return p;
}

QPixmap panelLock()
{
    QPixmap p = blank();
    QPainter g(&p);
    g.setPen(Black);
    // Angles are in sixteenths of a degree, counter-clockwise from three o'clock, so this draws
    // the upper half of the ellipse.
    g.drawArc(4, 1, 8, 10, 0, 180 * 16);
    g.drawLine(4, 6, 4, 7);
    g.drawLine(12, 6, 12, 7);
    g.fillRect(2, 7, 12, 8, QColor(200, 160, 0));
    g.drawRect(2, 7, 11, 7);
    g.fillRect(7, 9, 2, 3, Black);
    return p;
}

QPixmap device()
{
    QPixmap p(16, 16);
    // Transparent instead of the grey tile, so the background of the list row shows around the
    // icon.
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.fillRect(1, 4, 14, 8, QColor(60, 60, 70));
    g.setPen(QColor(180, 180, 190));
    g.drawRect(1, 4, 13, 7);
    g.fillRect(3, 7, 2, 2, QColor(0, 220, 0));
    g.fillRect(6, 7, 6, 2, QColor(0, 150, 255));
    return p;
}

QPixmap sideStrip()
{
    QPixmap p(20, 60);
    // A new pixmap has undefined contents; the gradient below covers its whole area.
    QPainter g(&p);
    QLinearGradient gradient(0, 0, 0, 60);
    gradient.setColorAt(0, QColor(0, 40, 120));
    gradient.setColorAt(1, QColor(0, 140, 200));
    g.fillRect(p.rect(), gradient);
    return p;
}

QPixmap matrixCell(const QString &label, bool selected)
{
    QPixmap p(47, 22);
    QPainter g(&p);
    g.fillRect(p.rect(), selected ? QColor(240, 210, 0) : QColor(150, 150, 150));
    g.setPen(Black);
    g.drawRect(p.rect().adjusted(0, 0, -1, -1));
    g.drawText(p.rect(), Qt::AlignCenter, label);
    return p;
}

} // namespace GalleryPictures
