#include "ui/controls/PixelArt.h"

#include <cmath>

namespace PixelArt {

QImage forRatio(const QImage &picture, qreal ratio)
{
    if (picture.isNull() || !(ratio > 0))
        return picture;
    // How many device pixels each of the picture's pixels is to cover.
    const qreal scale = ratio / picture.devicePixelRatio();
    if (std::abs(scale - 1.0) < 1e-6)
        return picture;
    const int whole = qMax(1, int(std::ceil(scale - 1e-6)));
    QImage repeated
        = whole == 1 ? picture : picture.scaled(picture.size() * whole, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (std::abs(scale - whole) < 1e-6) {
        repeated.setDevicePixelRatio(ratio);
        return repeated;
    }
    // Reduced in premultiplied form: a transparent pixel must not darken the
    // edge of its neighbour.
    if (repeated.hasAlphaChannel())
        repeated = repeated.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QSize target(qMax(1, qRound(picture.width() * scale)), qMax(1, qRound(picture.height() * scale)));
    QImage reduced = repeated.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    reduced.setDevicePixelRatio(ratio);
    return reduced;
}

} // namespace PixelArt
