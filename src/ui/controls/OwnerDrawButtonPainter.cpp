/*
 * Renders the whole button into a buffer and copies that to the widget. paintEvent() prepares the
 * buffer and calls drawButton(), which fills the background, lets drawPushLike() or drawMark()
 * draw the body, and puts the text and focus frame on top. The geometry comes from markBox(),
 * textRect() and textFlags(), which work from the current size and style settings, so a change of
 * either needs only a repaint. The drawing helpers share one painter and each sets the pen, brush
 * and antialiasing it needs.
 */
#include "ui/controls/OwnerDrawButton.h"
#include "ui/controls/PixelLines.h"

#include <QPainter>
#include <QPainterPath>

// The drawing of OwnerDrawButton: the 3-D push-like face, the check and
// radio marks, the text and the focus frame, painted through a pixmap.

namespace {

// The 3-D colours of the button, taken from the palette at each paint so that
// a change of the system colours shows at once.
struct ButtonColours {
    QColor highlight; // brightest edge, text on dark fills
    QColor light;     // inner bright edge
    QColor face;
    QColor shadow;     // inner dark edge, disabled text
    QColor darkShadow; // outer dark edge, tick and dot
    QColor halfShadow; // mean of face and shadow: pressed fill
    QColor halfDark;   // mean of shadow and dark shadow: disabled flat outline
    QColor frame;      // outline of the button and of the mark box
    QColor window;     // fill of a flat button
    QColor text;
};

// Averages each channel with integer division and gives an opaque colour: channels of 240 and 160
// become 200.
QColor mean(const QColor &a, const QColor &b)
{
    return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2);
}

QColor inverse(const QColor &c)
{
    return QColor(255 - c.red(), 255 - c.green(), 255 - c.blue());
}

// Subtracts a fixed amount from each channel and stops at 0. Without the limit, a channel of 20
// darkened by 40 would be -20, which makes the QColor invalid.
QColor darker(const QColor &c, int by)
{
    return QColor(qMax(0, c.red() - by), qMax(0, c.green() - by), qMax(0, c.blue() - by));
}

ButtonColours coloursOf(const QPalette &palette)
{
    // The Active group is read whatever the state of the widget, so the button looks the same in
    // an inactive window. The disabled look comes from the isEnabled() tests in the drawing code,
    // not from the palette's Disabled group.
    const auto role = [&palette](QPalette::ColorRole r) { return palette.color(QPalette::Active, r); };
    ButtonColours c;
    c.highlight = role(QPalette::Light);
    c.light = role(QPalette::Midlight);
    c.face = role(QPalette::Button);
    c.shadow = role(QPalette::Dark);
    c.darkShadow = role(QPalette::Shadow);
    c.halfShadow = mean(c.face, c.shadow);
    c.halfDark = mean(c.shadow, c.darkShadow);
    c.frame = role(QPalette::Shadow);
    c.window = role(QPalette::Base);
    c.text = role(QPalette::ButtonText);
    return c;
}

// A 2 x 2 checkerboard of two colours.
QBrush dither(const QColor &a, const QColor &b)
{
    QImage image(2, 2, QImage::Format_RGB32);
    image.setPixel(0, 0, a.rgb());
    image.setPixel(1, 1, a.rgb());
    image.setPixel(1, 0, b.rgb());
    image.setPixel(0, 1, b.rgb());
    return QBrush(image);
}

// Two-pixel 3-D edge inside a rounded outline: outer and inner colour for the
// top-left sides, outer and inner colour for the bottom-right sides.
void drawEdge(QPainter &painter, const QRect &r, const QColor &topOuter, const QColor &topInner,
              const QColor &bottomOuter, const QColor &bottomInner)
{
    // QRect::right() and bottom() are the last pixels inside the rectangle. Ring 1 lies one pixel
    // in, which leaves the border itself to the outline, and k + c is 3 for both rings: in a
    // rectangle 20 wide starting at 0, the horizontal lines run from 3 to 16.
    const int x0 = r.left(), y0 = r.top(), x1 = r.right(), y1 = r.bottom();
    for (int k = 1; k <= 2; ++k) {
        const int c = k == 1 ? 2 : 1; // shorten the outer ring at the rounded corners
        painter.setPen(k == 1 ? topOuter : topInner);
        PixelLines::drawLine(painter, x0 + k + c, y0 + k, x1 - k - c, y0 + k);
        PixelLines::drawLine(painter, x0 + k, y0 + k + c, x0 + k, y1 - k - c);
        painter.setPen(k == 1 ? bottomOuter : bottomInner);
        PixelLines::drawLine(painter, x0 + k + c, y1 - k, x1 - k - c, y1 - k);
        PixelLines::drawLine(painter, x1 - k, y0 + k + c, x1 - k, y1 - k - c);
    }
}

} // namespace

void OwnerDrawButton::paintEvent(QPaintEvent *)
{
    const qreal dpr = devicePixelRatioF();
    // The buffer is measured in device pixels so that text and lines stay sharp on scaled screens:
    // 40 x 20 at a ratio of 1.5 needs 60 x 30. Setting the ratio on the pixmap lets the drawing
    // code keep using widget coordinates.
    const QSize pixelSize = (QSizeF(size()) * dpr).toSize();
    if (m_buffer.size() != pixelSize || !qFuzzyCompare(m_buffer.devicePixelRatio(), dpr)) {
        m_buffer = QPixmap(pixelSize);
        m_buffer.setDevicePixelRatio(dpr);
    }
    {
        // This painter has to end before the buffer is drawn, hence the inner scope. A new pixmap
        // starts with undefined contents and a reused one holds the last image, so drawButton()
        // must cover the full rectangle first.
        QPainter offscreen(&m_buffer);
        drawButton(offscreen);
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_buffer);
}

int OwnerDrawButton::textFlags() const
{
    int flags = Qt::TextSingleLine | Qt::TextShowMnemonic;
    if (m_alignment & Qt::AlignTop)
        flags |= Qt::AlignTop;
    else if (m_alignment & Qt::AlignBottom)
        flags |= Qt::AlignBottom;
    else
        flags |= Qt::AlignVCenter;
    // Only a push-like face centres its text by default. Beside a mark the text starts at the left
    // unless right alignment is set, so that it stays next to the mark.
    if (m_pushLike || m_kind == PushButton) {
        if (m_alignment & Qt::AlignLeft)
            flags |= Qt::AlignLeft;
        else if (m_alignment & Qt::AlignRight)
            flags |= Qt::AlignRight;
        else
            flags |= Qt::AlignHCenter;
    } else {
        flags |= (m_alignment & Qt::AlignRight) ? Qt::AlignRight : Qt::AlignLeft;
    }
    return flags;
}

QRect OwnerDrawButton::markBox() const
{
    // The box is 13 wide, but the marks are drawn 12 x 12 from its left edge. With the text on the
    // left and a width of 100, the box starts at 87 and column 99 stays empty. Centred in a height
    // of 20, y is 4.
    const int x = m_textLeft ? width() - MarkWidth : 0;
    int y = (height() - MarkHeight) / 2;
    if (m_alignment & Qt::AlignTop)
        y = 0;
    else if (m_alignment & Qt::AlignBottom)
        y = height() - MarkHeight;
    return QRect(x, y, MarkWidth, MarkHeight);
}

QRect OwnerDrawButton::textRect() const
{
    if (m_pushLike || m_kind == PushButton)
        return rect().adjusted(5, 1, -5, -1);
    // Leaves two pixels before the text and two between text and mark: at a width of 100 the text
    // gets columns 2 to 84 and the mark starts at 87. qMax() keeps the width from going negative
    // in a very narrow button.
    if (m_textLeft)
        return QRect(2, 0, qMax(0, width() - 2 - MarkWidth - 2), height());
    // 17 is MarkWidth plus the gap of 4 that sizeHint() also counts; the three need to change
    // together.
    return QRect(17, 0, qMax(0, width() - 17), height());
}

void OwnerDrawButton::drawButton(QPainter &painter) const
{
    const ButtonColours c = coloursOf(palette());
    const bool pushLike = m_pushLike || m_kind == PushButton;
    // A check box or radio button with a mark stands on its dialog's own
    // background (where the system face and the dialog colour differ, as in
    // a skin, a face-coloured strip would show).
    painter.fillRect(rect(), pushLike ? c.face : palette().color(QPalette::Window));

    if (pushLike)
        drawPushLike(painter);
    else
        drawMark(painter, markBox());

    // Text.
    QFont f = font();
    // Overrides the weight of the widget's font in both directions. sizeHint() measures with the
    // same setting, so the text fits the hinted size.
    f.setBold(m_bold);
    painter.setFont(f);
    QColor textColour = c.text;
    // The bright text goes with the darker pressed fill and the inverted flat fill. A checked
    // button that is not flat keeps the normal colour, since its fill is a mix of highlight and
    // face.
    if (pushLike && (isDown() || (m_flat && isChecked())))
        textColour = c.highlight;
    else if (!isEnabled())
        textColour = c.shadow;
    painter.setPen(textColour);
    const QRect tr = textRect();
    const int flags = textFlags();
    // Receives the rectangle the text really takes up, which the focus frame of a marked button
    // follows instead of the whole text area. The frame is clipped to the widget because long text
    // can reach past it; without text there is no frame.
    QRect drawn;
    painter.drawText(tr, flags, text(), &drawn);

    // Focus.
    if (hasFocus()) {
        QPen pen(c.text, 1, Qt::DotLine);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.setRenderHint(QPainter::Antialiasing, false);
        if (pushLike)
            PixelLines::drawRect(painter, rect().adjusted(4, 4, -5, -5));
        else if (!text().isEmpty())
            PixelLines::drawRect(painter, drawn.adjusted(-2, 0, 2, 0).intersected(rect()).adjusted(0, 0, -1, -1));
    }
}

void OwnerDrawButton::drawPushLike(QPainter &painter) const
{
    const ButtonColours c = coloursOf(palette());
    const bool checked = isChecked();
    // The half-pixel inset puts the centre of the one-pixel pen on pixel centres, so the
    // antialiased outline fills the border pixels instead of smearing over two rows. A width of 40
    // gives 0.5 to 39.5.
    const QRectF outline = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(outline, 3, 3);

    painter.setRenderHint(QPainter::Antialiasing, false);
    // Pressed wins over checked in the fill, while both swap the edge colours so that the face
    // looks sunken. The order matters: the fill would cover the edge, and the outline goes last to
    // give smooth corners.
    if (!m_flat) {
        QBrush fill(c.face);
        if (isDown())
            fill = QBrush(c.halfShadow);
        else if (checked)
            fill = dither(c.highlight, c.face);
        painter.fillPath(path, fill);
        if (!isDown() && !checked)
            drawEdge(painter, rect(), c.highlight, c.light, c.darkShadow, c.shadow);
        else
            drawEdge(painter, rect(), c.darkShadow, c.shadow, c.highlight, c.light);
        painter.setPen(isEnabled() ? c.frame : c.shadow);
    } else {
        // A flat button has no edge and shows its state by inversion: with a white base it is
        // white when up, black when checked and a checkerboard of both while pressed.
        const QColor inv = inverse(c.window);
        QBrush fill(c.window);
        if (isDown())
            fill = dither(c.window, inv);
        else if (checked)
            fill = QBrush(inv);
        painter.fillPath(path, fill);
        if (!isEnabled())
            painter.setPen(c.halfDark);
        else if (!isDown() && !checked)
            painter.setPen(inv);
        else
            painter.setPen(c.window);
    }
    painter.setBrush(Qt::NoBrush);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.drawPath(path);
    painter.setRenderHint(QPainter::Antialiasing, false);
}

void OwnerDrawButton::drawMark(QPainter &painter, const QRect &box) const
{
    ButtonColours c = coloursOf(palette());
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (m_kind == CheckBox) {
        const QRect square(box.left(), box.top(), MarkHeight, MarkHeight);
        const QRect inner = square.adjusted(1, 1, -1, -1);
        if (isDown()) {
            painter.fillRect(inner, c.halfShadow);
            painter.setPen(c.shadow);
            PixelLines::drawLine(painter, inner.topLeft(), inner.topRight());
            PixelLines::drawLine(painter, inner.topLeft(), inner.bottomLeft());
        } else {
            painter.fillRect(inner, c.face);
            painter.setPen(c.highlight);
            // The bright lines stop one pixel short, leaving the top right and bottom left corners
            // to the dark lines.
            PixelLines::drawLine(painter, inner.topLeft(), inner.topRight() - QPoint(1, 0));
            PixelLines::drawLine(painter, inner.topLeft(), inner.bottomLeft() - QPoint(0, 1));
            painter.setPen(c.shadow);
            PixelLines::drawLine(painter, inner.bottomLeft(), inner.bottomRight());
            PixelLines::drawLine(painter, inner.topRight(), inner.bottomRight());
        }
        painter.setPen(isEnabled() ? c.frame : c.shadow);
        painter.setBrush(Qt::NoBrush);
        PixelLines::drawRect(painter, square.adjusted(0, 0, -1, -1));

        const QColor markColour = isEnabled() ? c.darkShadow : c.shadow;
        painter.setPen(markColour);
        const int x = square.left(), y = square.top();
        if (isChecked()) {
            // The second pass repeats the strokes one pixel further to thicken them, sideways for
            // the cross and downwards for the tick. From the square's corner the tick runs (3,5),
            // (5,7), (9,3), then (3,6), (5,8), (9,4).
            for (int t = 0; t < 2; ++t) {
                if (m_tickStyle == Cross) {
                    PixelLines::drawLine(painter, x + 3 + t, y + 3, x + 7 + t, y + 8);
                    PixelLines::drawLine(painter, x + 7 + t, y + 3, x + 3 + t, y + 8);
                } else {
                    PixelLines::drawLine(painter, x + 3, y + 5 + t, x + 5, y + 7 + t);
                    PixelLines::drawLine(painter, x + 5, y + 7 + t, x + 9, y + 3 + t);
                }
            }
        } else if (m_indeterminate) {
            PixelLines::drawLine(painter, x + 3, y + 5, x + 8, y + 5);
            PixelLines::drawLine(painter, x + 3, y + 6, x + 8, y + 6);
        }
        return;
    }

    // Radio button: a round box with a 3-D rim and a dot when checked.
    if (isDown()) {
        // Changes only this call's copy of the colours, so the next paint starts again from the
        // palette. The dot is darkened too, as it uses the same tones.
        c.face = darker(c.face, 40);
        c.highlight = darker(c.highlight, 40);
        c.light = darker(c.light, 40);
        c.shadow = darker(c.shadow, 40);
        c.darkShadow = darker(c.darkShadow, 40);
    }
    // The circle spans 0.5 to 11.5 within the box, so its centre falls on 6, 6 and the pen stays
    // inside the 12 pixels.
    const QRectF round(box.left() + 0.5, box.top() + 0.5, MarkHeight - 1, MarkHeight - 1);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(c.face);
    painter.drawEllipse(round);
    painter.setBrush(Qt::NoBrush);
    // Outer rim: bright upper left, dark lower right; inner rim likewise.
    painter.setPen(QPen(c.highlight, 1));
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. Starting
    // at 45 degrees and sweeping 180 covers the upper left half; starting at 225 covers the rest.
    painter.drawArc(round, 45 * 16, 180 * 16);
    painter.setPen(QPen(c.darkShadow, 1));
    painter.drawArc(round, 225 * 16, 180 * 16);
    const QRectF innerRound = round.adjusted(1, 1, -1, -1);
    painter.setPen(QPen(c.light, 1));
    painter.drawArc(innerRound, 45 * 16, 180 * 16);
    painter.setPen(QPen(c.shadow, 1));
    painter.drawArc(innerRound, 225 * 16, 180 * 16);
    if (isChecked()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(isEnabled() ? c.darkShadow : c.shadow);
        painter.drawEllipse(round.center(), 2.2, 2.2);
    } else if (m_indeterminate) {
        painter.setPen(QPen(isEnabled() ? c.darkShadow : c.shadow, 2));
        painter.drawLine(QPointF(round.center().x() - 2, round.center().y()),
                         QPointF(round.center().x() + 2, round.center().y()));
    }
    painter.setBrush(Qt::NoBrush);
    painter.setRenderHint(QPainter::Antialiasing, false);
}
