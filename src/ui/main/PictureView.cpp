#include "PictureView.h"

#include <QPainter>

PictureView::PictureView(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureView::setImage(const QImage &image)
{
    m_image = image;
    // A picture drawn at the screen's pixel ratio takes the place of its
    // device-independent size; a picture of ratio 1 that of its pixels.
    const QSize shown = image.deviceIndependentSize().toSize();
    if (size() != shown)
        setFixedSize(shown);
    update();
}

void PictureView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(0, 0, m_image);
}
