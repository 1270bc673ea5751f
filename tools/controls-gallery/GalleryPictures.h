#pragma once

#include <QPixmap>

// Small pictures drawn for the gallery in the classic four greys (black,
// dark grey, light grey, white), so that the menu's recolouring shows.
namespace GalleryPictures {

QPixmap restoreProgram();
QPixmap programList();
QPixmap deviceInformation();
QPixmap panelLock();
QPixmap device();
QPixmap sideStrip();
QPixmap matrixCell(const QString &label, bool selected);

} // namespace GalleryPictures
