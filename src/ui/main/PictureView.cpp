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
    if (size() != image.size())
        setFixedSize(image.size());
    update();
}

void PictureView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(0, 0, m_image);
}
