#include "Artwork.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace Artwork {

namespace {

QFont captionFont(int pixelHeight, bool bold = true)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(qMax(6, pixelHeight));
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

// The device pixels of `size` at `ratio`, rounded as the window system
// rounds a window's size (so that the picture's device-independent size is
// `size` again).
QSize pixelsFor(QSize size, qreal ratio)
{
    const QSize logical = size.expandedTo(QSize(1, 1));
    return {qMax(1, qRound(logical.width() * ratio)), qMax(1, qRound(logical.height() * ratio))};
}

// A picture of `size` drawn at the screen's ratio, filled with `fill`. A
// painter on it works in the picture's own pixels.
QPixmap screenPixmap(QSize size, const QColor &fill = Qt::transparent)
{
    const qreal ratio = pictureRatio();
    QPixmap p(pixelsFor(size, ratio));
    p.setDevicePixelRatio(ratio);
    p.fill(fill);
    return p;
}

QImage screenImage(QSize size, QImage::Format format)
{
    const qreal ratio = pictureRatio();
    QImage img(pixelsFor(size, ratio), format);
    img.setDevicePixelRatio(ratio);
    return img;
}

QPixmap transparentPixmap(QSize size)
{
    return screenPixmap(size);
}

// A rounded key with a vertical gradient, a dark rim and a thin highlight.
void drawKey(QPainter &p, const QRectF &r, const QColor &top, const QColor &bottom, const QColor &rim)
{
    const qreal radius = qMin<qreal>(4.0, r.height() / 4.0);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0.0, top);
    g.setColorAt(1.0, bottom);
    p.setPen(QPen(rim, 1.0));
    p.setBrush(g);
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    p.setPen(QPen(QColor(255, 255, 255, 90), 1.0));
    p.drawLine(QPointF(r.left() + radius, r.top() + 1.5), QPointF(r.right() - radius, r.top() + 1.5));
}

void drawCentredText(QPainter &p, const QRectF &r, const QString &text, const QColor &colour, qreal heightShare)
{
    QFont f = captionFont(int(r.height() * heightShare));
    // shrink until the caption fits the key
    while (f.pixelSize() > 6 && QFontMetricsF(f).horizontalAdvance(text) > r.width() - 4)
        f.setPixelSize(f.pixelSize() - 1);
    p.setFont(f);
    p.setPen(colour);
    p.drawText(r, Qt::AlignCenter, text);
}

} // namespace

QString cellCaption(CellFunction function)
{
    switch (function) {
    case CellFunction::Crossover:
        return QStringLiteral("HPF LPF");
    case CellFunction::Peq:
        return QStringLiteral("PEQ");
    case CellFunction::Limiter:
        return QStringLiteral("Limiter");
    case CellFunction::Delay:
        return QStringLiteral("Delay");
    case CellFunction::Gain:
        break;
    }
    return QStringLiteral("Gain");
}

QPixmap functionCell(CellFunction function, bool selected, QSize size)
{
    QPixmap pix = transparentPixmap(size);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(QPointF(0, 0), QSizeF(size));
    if (selected) {
        drawKey(p, r, QColor(255, 241, 120), QColor(224, 176, 0), QColor(110, 80, 0));
        drawCentredText(p, r, cellCaption(function), QColor(30, 24, 0), 0.55);
    } else {
        drawKey(p, r, QColor(214, 216, 220), QColor(150, 153, 160), QColor(50, 52, 58));
        drawCentredText(p, r, cellCaption(function), QColor(40, 42, 48), 0.55);
    }
    return pix;
}

QPixmap muteCell(bool muted, QSize size)
{
    QPixmap pix = transparentPixmap(size);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(QPointF(0, 0), QSizeF(size));
    if (muted) {
        drawKey(p, r, QColor(255, 90, 80), QColor(170, 0, 0), QColor(80, 0, 0));
        drawCentredText(p, r, QStringLiteral("MUTE"), Qt::white, 0.55);
    } else {
        drawKey(p, r, QColor(200, 202, 206), QColor(140, 143, 150), QColor(50, 52, 58));
        drawCentredText(p, r, QStringLiteral("Mute"), QColor(60, 62, 68), 0.55);
    }
    return pix;
}

QPixmap statusLetter(int output, bool red, QSize size)
{
    QPixmap pix = transparentPixmap(size);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(QPointF(0, 0), QSizeF(size));
    p.setPen(QPen(QColor(10, 10, 12), 1.0));
    p.setBrush(QColor(28, 30, 34));
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    const QString letter(QChar(QLatin1Char('A').unicode() + output));
    if (red) {
        QRadialGradient glow(r.center(), r.width() * 0.6);
        glow.setColorAt(0.0, QColor(255, 40, 30, 120));
        glow.setColorAt(1.0, QColor(255, 40, 30, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawRect(r.adjusted(1, 1, -1, -1));
    }
    drawCentredText(p, r, letter, red ? QColor(255, 60, 50) : QColor(78, 80, 86), 0.8);
    return pix;
}

QPixmap lamp(bool red, QSize size)
{
    QPixmap pix = transparentPixmap(size);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(QPointF(0, 0), QSizeF(size));
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    if (red) {
        g.setColorAt(0.0, QColor(255, 140, 130));
        g.setColorAt(0.5, QColor(255, 20, 10));
        g.setColorAt(1.0, QColor(190, 0, 0));
    } else {
        g.setColorAt(0.0, QColor(90, 30, 30));
        g.setColorAt(1.0, QColor(50, 12, 12));
    }
    p.setPen(QPen(QColor(20, 6, 6), 1.0));
    p.setBrush(g);
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 1.5, 1.5);
    return pix;
}

QPixmap peqLamp(bool green, QSize size)
{
    QPixmap pix = transparentPixmap(size);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal d = qMin(size.width(), size.height()) - 1.0;
    const QRectF r((size.width() - d) / 2.0, (size.height() - d) / 2.0, d, d);
    QRadialGradient g(r.center() - QPointF(d / 5.0, d / 5.0), d * 0.75);
    if (green) {
        g.setColorAt(0.0, QColor(200, 255, 190));
        g.setColorAt(0.45, QColor(40, 220, 40));
        g.setColorAt(1.0, QColor(0, 110, 0));
    } else {
        g.setColorAt(0.0, QColor(225, 225, 225));
        g.setColorAt(0.5, QColor(150, 150, 150));
        g.setColorAt(1.0, QColor(90, 90, 90));
    }
    p.setPen(QPen(QColor(40, 40, 40), 1.0));
    p.setBrush(g);
    p.drawEllipse(r);
    return pix;
}

namespace {

// A small peaking curve across a key: flat at the ends, one bump in the middle.
void drawBandCurve(QPainter &p, const QRectF &r, const QColor &colour, qreal width)
{
    const qreal left = r.left() + r.width() * 0.14;
    const qreal right = r.right() - r.width() * 0.14;
    const qreal base = r.top() + r.height() * 0.68;
    const qreal rise = r.height() * 0.42;
    QPainterPath curve;
    const int steps = 24;
    for (int i = 0; i <= steps; ++i) {
        const qreal t = qreal(i) / steps;
        const qreal bump = std::exp(-std::pow((t - 0.5) / 0.17, 2));
        const QPointF point(left + t * (right - left), base - rise * bump);
        if (i == 0)
            curve.moveTo(point);
        else
            curve.lineTo(point);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(curve);
}

// A key pressed in: darker face lit from below, a shadow along the top edge.
void drawSunkenKey(QPainter &p, const QRectF &r)
{
    const qreal radius = qMin<qreal>(4.0, r.height() / 4.0);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0.0, QColor(118, 121, 128));
    g.setColorAt(1.0, QColor(168, 171, 177));
    p.setPen(QPen(QColor(30, 32, 36), 1.0));
    p.setBrush(g);
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    p.setPen(QPen(QColor(0, 0, 0, 110), 1.0));
    p.drawLine(QPointF(r.left() + radius, r.top() + 1.5), QPointF(r.right() - radius, r.top() + 1.5));
}

} // namespace

QPixmap bandSelector(BandSelector state, QSize size)
{
    QPixmap pix = transparentPixmap(size);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(QPointF(0, 0), QSizeF(size.expandedTo(QSize(1, 1))));
    const qreal line = qMax<qreal>(1.2, r.height() / 11.0);
    switch (state) {
    case BandSelector::Idle:
        drawKey(p, r, QColor(214, 216, 220), QColor(150, 153, 160), QColor(50, 52, 58));
        drawBandCurve(p, r, QColor(72, 75, 82), line);
        break;
    case BandSelector::InUse:
        drawKey(p, r, QColor(150, 240, 130), QColor(30, 150, 40), QColor(10, 60, 12));
        drawBandCurve(p, r, QColor(8, 56, 10), line);
        break;
    case BandSelector::Chosen:
        drawSunkenKey(p, r);
        // the curve lit, one pixel lower as the key went in
        drawBandCurve(p, r.translated(0.5, 1.0), QColor(255, 241, 120), line * 1.2);
        break;
    }
    return pix;
}

QPixmap bandSwitch(bool on, QSize size, bool enabled)
{
    QPixmap pix = transparentPixmap(size);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(QPointF(0, 0), QSizeF(size.expandedTo(QSize(1, 1))));
    if (on) {
        drawKey(p, r, QColor(150, 240, 130), QColor(30, 150, 40), QColor(10, 60, 12));
        drawCentredText(p, r, QStringLiteral("ON"), QColor(4, 40, 6), 0.58);
    } else if (enabled) {
        drawKey(p, r, QColor(214, 216, 220), QColor(150, 153, 160), QColor(50, 52, 58));
        drawCentredText(p, r, QStringLiteral("OFF"), QColor(40, 42, 48), 0.58);
    } else {
        drawKey(p, r, QColor(120, 123, 128), QColor(96, 99, 104), QColor(60, 62, 66));
        drawCentredText(p, r, QStringLiteral("OFF"), QColor(150, 153, 158), 0.58);
    }
    return pix;
}

QPixmap graphLegend(QSize size, const QList<QColor> &colours)
{
    QPixmap pix = screenPixmap(size, Qt::black);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(captionFont(int(size.height() * 0.8)));
    const qreal cell = qreal(size.width()) / 6.0;
    for (int k = 0; k < 6; ++k) {
        p.setPen(k < colours.size() ? colours[k] : QColor(Qt::white));
        p.drawText(QRectF(k * cell, 0, cell, size.height()), Qt::AlignCenter,
                   QString(QChar(QLatin1Char('A').unicode() + k)));
    }
    return pix;
}

QColor routingFieldColour()
{
    return QColor(22, 27, 33);
}

QImage systemBlockBackground(QSize size, const QList<int> &outputRows)
{
    const QSize logical = size.expandedTo(QSize(1, 1));
    QImage img = screenImage(logical, QImage::Format_RGB32);
    const QColor panel(44, 50, 58);
    img.fill(panel);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const int w = logical.width();
    const int h = logical.height();

    // brushed-metal panel with a bevel (edges as fills: a line of one pixel
    // stays on its own pixels at every ratio)
    QLinearGradient sheen(0, 0, 0, h);
    sheen.setColorAt(0.0, QColor(58, 65, 75));
    sheen.setColorAt(1.0, QColor(36, 41, 48));
    p.fillRect(QRect(0, 0, w, h), sheen);
    const QColor lit(90, 98, 110);
    p.fillRect(QRect(0, 0, w, 1), lit);
    p.fillRect(QRect(0, 0, 1, h), lit);
    const QColor dark(16, 18, 22);
    p.fillRect(QRect(0, h - 1, w, 1), dark);
    p.fillRect(QRect(w - 1, 0, 1, h), dark);

    // The routing field: the routing redraw restores it from this picture.
    p.setRenderHint(QPainter::Antialiasing, false);
    const QColor field = routingFieldColour();
    p.fillRect(QRect(199, 20, 65, 171), field);
    const QColor rim(12, 14, 18);
    const QRect frame(198, 19, 67, 173);
    p.fillRect(QRect(frame.left(), frame.top(), frame.width(), 1), rim);
    p.fillRect(QRect(frame.left(), frame.bottom(), frame.width(), 1), rim);
    p.fillRect(QRect(frame.left(), frame.top(), 1, frame.height()), rim);
    p.fillRect(QRect(frame.right(), frame.top(), 1, frame.height()), rim);

    // Input buses: from the input strips to the routing field.
    p.setRenderHint(QPainter::Antialiasing);
    QPen bus(QColor(120, 200, 255), 2.0);
    p.setPen(bus);
    for (int y : {51, 141})
        p.drawLine(QPointF(150, y), QPointF(198, y));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 200, 255));
    for (int y : {51, 141})
        p.drawEllipse(QPointF(199, y), 3, 3);

    // Output taps: each output's routing end point, and a connector to the
    // right edge of the field where the output's strip begins.
    p.setPen(QPen(QColor(120, 200, 255), 1.5));
    for (int k = 0; k < outputRows.size() && k < 6; ++k) {
        const int y = 21 + 30 * k;
        p.drawLine(QPointF(264, y), QPointF(266, y));
        p.drawLine(QPointF(266, y), QPointF(266, outputRows[k]));
        p.drawLine(QPointF(266, outputRows[k]), QPointF(w - 20, outputRows[k])); // up to the row letters
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(230, 230, 235));
    for (int k = 0; k < 6; ++k)
        p.drawEllipse(QPointF(263, 21 + 30 * k), 2.5, 2.5);

    // Caption inside the field.
    p.setPen(QColor(110, 120, 135));
    p.setFont(captionFont(9, false));
    p.drawText(QRect(199, h - 18, 65, 14), Qt::AlignCenter, QStringLiteral("ROUTING"));
    return img;
}

QPixmap separatorLine(QSize size)
{
    return screenPixmap(size, QColor(120, 200, 255));
}

QPixmap programIcon(int size)
{
    QPixmap pix = transparentPixmap(QSize(size, size));
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    QLinearGradient body(0, 0, 0, s);
    body.setColorAt(0, QColor(70, 78, 90));
    body.setColorAt(1, QColor(30, 34, 40));
    p.setPen(QPen(QColor(10, 10, 12), s / 32));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(s * 0.06, s * 0.06, s * 0.88, s * 0.88), s * 0.12, s * 0.12);
    QRadialGradient cone(QPointF(s * 0.5, s * 0.5), s * 0.32);
    cone.setColorAt(0, QColor(255, 214, 60));
    cone.setColorAt(0.35, QColor(40, 40, 44));
    cone.setColorAt(1, QColor(120, 126, 136));
    p.setBrush(cone);
    p.drawEllipse(QPointF(s * 0.5, s * 0.5), s * 0.32, s * 0.32);
    return pix;
}

QPixmap deviceIcon(int size)
{
    QPixmap pix = transparentPixmap(QSize(size, size));
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    p.setPen(QPen(QColor(200, 205, 215), 1.0));
    p.setBrush(QColor(60, 66, 76));
    p.drawRoundedRect(QRectF(0.5, s * 0.25, s - 1, s * 0.5), 1.5, 1.5);
    p.setPen(Qt::NoPen);
    const QColor leds[3] = {QColor(60, 230, 60), QColor(255, 210, 0), QColor(255, 60, 50)};
    for (int i = 0; i < 3; ++i) {
        p.setBrush(leds[i]);
        p.drawEllipse(QPointF(s * (0.22 + 0.16 * i), s * 0.5), s * 0.06, s * 0.06);
    }
    p.setBrush(QColor(20, 22, 26));
    p.drawRect(QRectF(s * 0.68, s * 0.4, s * 0.22, s * 0.2));
    return pix;
}

QPixmap answeringDeviceIcon(int size)
{
    QPixmap pix = deviceIcon(size);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    p.setPen(QPen(QColor(60, 230, 60), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(0.75, s * 0.25 - 0.25, s - 1.5, s * 0.5 + 0.5), 1.5, 1.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 255, 120));
    p.drawEllipse(QPointF(s * 0.84, s * 0.14), s * 0.12, s * 0.12);
    return pix;
}

QImage backdropPicture()
{
    QImage img = screenImage(QSize(476, 287), QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);

    QRadialGradient glow(QPointF(238, 150), 260);
    glow.setColorAt(0, QColor(28, 40, 58));
    glow.setColorAt(1, QColor(0, 0, 0));
    p.fillRect(QRect(0, 0, 476, 287), glow);

    // a response curve across the picture
    QPainterPath curve;
    for (int x = 0; x <= 476; x += 2) {
        const double t = x / 476.0;
        const double y = 200 - 40 * std::exp(-std::pow((t - 0.3) / 0.12, 2))
                         + 30 * std::exp(-std::pow((t - 0.75) / 0.08, 2))
                         - 60 * std::pow(std::max(0.0, t - 0.85) / 0.15, 2);
        if (x == 0)
            curve.moveTo(x, y);
        else
            curve.lineTo(x, y);
    }
    p.setPen(QPen(QColor(255, 214, 60, 200), 2.0));
    p.drawPath(curve);
    p.setPen(QPen(QColor(0, 200, 255, 120), 1.0));
    p.drawPath(curve.translated(0, 14));

    // two loudspeaker cones
    for (const QPointF c : {QPointF(70, 90), QPointF(406, 90)}) {
        QRadialGradient cone(c, 44);
        cone.setColorAt(0, QColor(90, 96, 108));
        cone.setColorAt(0.25, QColor(20, 22, 26));
        cone.setColorAt(0.9, QColor(60, 66, 76));
        cone.setColorAt(1, QColor(140, 148, 160));
        p.setPen(QPen(QColor(10, 10, 12), 2));
        p.setBrush(cone);
        p.drawEllipse(c, 44, 44);
    }

    QFont title(QStringLiteral("DejaVu Sans"));
    title.setPixelSize(46);
    title.setBold(true);
    title.setLetterSpacing(QFont::AbsoluteSpacing, 4);
    p.setFont(title);
    p.setPen(QColor(235, 238, 245));
    p.drawText(QRect(0, 60, 476, 60), Qt::AlignCenter, QStringLiteral("CORVANE"));
    QFont sub(QStringLiteral("DejaVu Sans"));
    sub.setPixelSize(14);
    p.setFont(sub);
    p.setPen(QColor(150, 170, 195));
    p.drawText(QRect(0, 118, 476, 24), Qt::AlignCenter, QStringLiteral("2 in / 6 out loudspeaker processor control"));
    p.setPen(QColor(90, 100, 115));
    p.drawText(QRect(0, 250, 476, 24), Qt::AlignCenter, QStringLiteral("V1.0b"));
    return img;
}

QPixmap exitDoor(QSize size)
{
    QPixmap pix = transparentPixmap(size);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = size.width();
    const qreal h = size.height();
    // frame
    p.setPen(QPen(QColor(60, 40, 20), 2));
    p.setBrush(QColor(250, 250, 240));
    p.drawRect(QRectF(w * 0.15, h * 0.08, w * 0.55, h * 0.84));
    // open door leaf
    QPolygonF leaf;
    leaf << QPointF(w * 0.15, h * 0.08) << QPointF(w * 0.45, h * 0.2) << QPointF(w * 0.45, h * 0.98)
         << QPointF(w * 0.15, h * 0.92);
    p.setBrush(QColor(170, 110, 50));
    p.drawPolygon(leaf);
    p.setBrush(QColor(240, 200, 60));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(w * 0.4, h * 0.58), w * 0.03, w * 0.03);
    // arrow out
    p.setPen(QPen(QColor(200, 30, 30), qMax(2.0, w / 12)));
    p.drawLine(QPointF(w * 0.55, h * 0.5), QPointF(w * 0.92, h * 0.5));
    p.setBrush(QColor(200, 30, 30));
    p.setPen(Qt::NoPen);
    QPolygonF head;
    head << QPointF(w, h * 0.5) << QPointF(w * 0.8, h * 0.36) << QPointF(w * 0.8, h * 0.64);
    p.drawPolygon(head);
    return pix;
}

// --- program memory dialogs ---
QPixmap editSwitch(bool editing, QSize size)
{
    QPixmap pix = transparentPixmap(size);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(0, 0, size.width(), size.height());
    if (editing)
        drawKey(p, r, QColor(120, 225, 110), QColor(30, 140, 40), QColor(10, 60, 15));
    else
        drawKey(p, r, QColor(200, 204, 210), QColor(120, 126, 135), QColor(45, 50, 58));

    // A pencil lying from the lower left to the upper right.
    const qreal s = qMin(r.width(), r.height());
    const QPointF c = r.center();
    p.translate(c);
    p.rotate(-45);
    const qreal length = s * 0.78;
    const qreal thick = qMax<qreal>(2.0, s * 0.2);
    const QRectF body(-length / 2 + thick * 0.9, -thick / 2, length - thick * 1.6, thick);
    p.setPen(QPen(QColor(40, 40, 40), qMax<qreal>(1.0, s / 24.0)));
    p.setBrush(editing ? QColor(255, 230, 80) : QColor(235, 235, 235));
    p.drawRect(body);
    // the eraser end
    p.setBrush(editing ? QColor(230, 90, 90) : QColor(170, 170, 170));
    p.drawRect(QRectF(body.right(), -thick / 2, thick * 0.7, thick));
    // the sharpened point
    QPolygonF tip;
    tip << QPointF(body.left(), -thick / 2) << QPointF(body.left(), thick / 2) << QPointF(body.left() - thick * 0.9, 0);
    p.setBrush(QColor(240, 215, 170));
    p.drawPolygon(tip);
    p.setBrush(QColor(40, 40, 40));
    p.setPen(Qt::NoPen);
    QPolygonF lead;
    lead << QPointF(body.left() - thick * 0.55, -thick * 0.2) << QPointF(body.left() - thick * 0.55, thick * 0.2)
         << QPointF(body.left() - thick * 0.9, 0);
    p.drawPolygon(lead);
    return pix;
}
// --- end of program memory dialogs ---

} // namespace Artwork
