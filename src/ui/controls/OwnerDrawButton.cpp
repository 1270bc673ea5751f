#include "ui/controls/OwnerDrawButton.h"

#include <QButtonGroup>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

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

QColor mean(const QColor &a, const QColor &b)
{
    return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2);
}

QColor inverse(const QColor &c)
{
    return QColor(255 - c.red(), 255 - c.green(), 255 - c.blue());
}

QColor darker(const QColor &c, int by)
{
    return QColor(qMax(0, c.red() - by), qMax(0, c.green() - by), qMax(0, c.blue() - by));
}

ButtonColours coloursOf(const QPalette &palette)
{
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
    const int x0 = r.left(), y0 = r.top(), x1 = r.right(), y1 = r.bottom();
    for (int k = 1; k <= 2; ++k) {
        const int c = k == 1 ? 2 : 1; // shorten the outer ring at the rounded corners
        painter.setPen(k == 1 ? topOuter : topInner);
        painter.drawLine(x0 + k + c, y0 + k, x1 - k - c, y0 + k);
        painter.drawLine(x0 + k, y0 + k + c, x0 + k, y1 - k - c);
        painter.setPen(k == 1 ? bottomOuter : bottomInner);
        painter.drawLine(x0 + k + c, y1 - k, x1 - k - c, y1 - k);
        painter.drawLine(x1 - k, y0 + k + c, x1 - k, y1 - k - c);
    }
}

constexpr int MarkWidth = 13;
constexpr int MarkHeight = 12;

} // namespace

OwnerDrawButton::OwnerDrawButton(Kind kind, const QString &text, QWidget *parent)
    : QAbstractButton(parent)
    , m_kind(kind)
{
    setText(text);
    setCheckable(kind != PushButton);
    // Radio buttons in no explicit group form one with the other radio
    // buttons of their parent.
    setAutoExclusive(kind == RadioButton);
    setCursor(Qt::PointingHandCursor);
    // The focus comes with the press (see mousePressEvent), after the button
    // is down, so that a click on an unchecked radio button keeps the focus.
    setFocusPolicy(Qt::TabFocus);
    // Laid out like any plain widget, not with a button's fixed height.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        if (m_indeterminate) {
            m_indeterminate = false;
            update();
        }
        if (!on || m_kind != RadioButton)
            return;
        // The member that takes the check leaves none of the others half set.
        const auto members = groupMembers();
        for (OwnerDrawButton *other : members) {
            if (other != this && other->m_indeterminate)
                other->setCheck(Unchecked);
        }
    });
}

OwnerDrawButton::~OwnerDrawButton() = default;

int OwnerDrawButton::check() const
{
    if (isChecked())
        return Checked;
    return m_indeterminate ? Indeterminate : Unchecked;
}

void OwnerDrawButton::setCheck(int state)
{
    if (m_kind == PushButton || state < Unchecked || state > Indeterminate || state == check())
        return;
    if (state == Checked) {
        setChecked(true); // unchecks the other members of a radio group
        return;
    }
    if (isChecked()) {
        // The checked member of an exclusive group refuses to be unchecked
        // on its own; the caller may want no member checked.
        QButtonGroup *explicitGroup = group();
        if (explicitGroup && explicitGroup->exclusive()) {
            explicitGroup->setExclusive(false);
            setChecked(false);
            explicitGroup->setExclusive(true);
        } else if (!explicitGroup && autoExclusive()) {
            setAutoExclusive(false);
            setChecked(false);
            setAutoExclusive(true);
        } else {
            setChecked(false);
        }
    }
    m_indeterminate = state == Indeterminate;
    update();
}

void OwnerDrawButton::nextCheckState()
{
    // A click never unchecks a radio button, not even one alone in its
    // group; only another member taking the check does (the group then
    // calls this on the member it unchecks).
    if (m_kind == RadioButton && isChecked() && (!group() || group()->checkedButton() == this))
        return;
    QAbstractButton::nextCheckState();
}

void OwnerDrawButton::setPushLike(bool on)
{
    if (m_pushLike == on)
        return;
    m_pushLike = on;
    updateGeometry();
    update();
}

void OwnerDrawButton::setFlat(bool on)
{
    if (m_flat == on)
        return;
    m_flat = on;
    update();
}

void OwnerDrawButton::setTextLeft(bool on)
{
    if (m_textLeft == on)
        return;
    m_textLeft = on;
    update();
}

void OwnerDrawButton::setAlignment(Qt::Alignment alignment)
{
    if (m_alignment == alignment)
        return;
    m_alignment = alignment;
    update();
}

void OwnerDrawButton::setStyleBits(quint32 bits)
{
    Qt::Alignment alignment;
    if (bits & AlignLeftBit && !(bits & AlignRightBit))
        alignment |= Qt::AlignLeft;
    else if (bits & AlignRightBit && !(bits & AlignLeftBit))
        alignment |= Qt::AlignRight;
    if (bits & AlignTopBit && !(bits & AlignBottomBit))
        alignment |= Qt::AlignTop;
    else if (bits & AlignBottomBit && !(bits & AlignTopBit))
        alignment |= Qt::AlignBottom;
    setPushLike(bits & PushLikeBit);
    setFlat(bits & FlatBit);
    setTextLeft(bits & TextLeftBit);
    setAlignment(alignment);
}

quint32 OwnerDrawButton::styleBits() const
{
    quint32 bits = 0;
    if (m_pushLike)
        bits |= PushLikeBit;
    if (m_flat)
        bits |= FlatBit;
    if (m_textLeft)
        bits |= TextLeftBit;
    if (m_alignment & Qt::AlignLeft)
        bits |= AlignLeftBit;
    if (m_alignment & Qt::AlignRight)
        bits |= AlignRightBit;
    if (m_alignment & Qt::AlignTop)
        bits |= AlignTopBit;
    if (m_alignment & Qt::AlignBottom)
        bits |= AlignBottomBit;
    return bits;
}

void OwnerDrawButton::setTickStyle(TickStyle style)
{
    if (m_tickStyle == style)
        return;
    m_tickStyle = style;
    update();
}

void OwnerDrawButton::setBold(bool on)
{
    if (m_bold == on)
        return;
    m_bold = on;
    updateGeometry();
    update();
}

QList<OwnerDrawButton *> OwnerDrawButton::groupMembers() const
{
    QList<OwnerDrawButton *> members;
    if (m_kind != RadioButton)
        return members;
    // The same buttons that the check is exclusive among: the explicit
    // group, else the auto-exclusive buttons under the parent that are in
    // no group.
    QList<QAbstractButton *> buttons;
    if (group()) {
        buttons = group()->buttons();
    } else if (parentWidget()) {
        const auto children = parentWidget()->findChildren<QAbstractButton *>();
        for (QAbstractButton *b : children) {
            if (b->autoExclusive() && !b->group())
                buttons.append(b);
        }
    }
    for (QAbstractButton *b : std::as_const(buttons)) {
        auto *button = qobject_cast<OwnerDrawButton *>(b);
        if (button && button->kind() == RadioButton)
            members.append(button);
    }
    auto *self = const_cast<OwnerDrawButton *>(this);
    if (!members.contains(self))
        members.append(self);
    return members;
}

QSize OwnerDrawButton::sizeHint() const
{
    QFont f = font();
    f.setBold(m_bold);
    const QFontMetrics fm(f);
    const int textWidth = fm.horizontalAdvance(text());
    if (m_kind == PushButton || m_pushLike)
        return QSize(qMax(textWidth + 14, 16), qMax(fm.height() + 8, 16));
    return QSize(MarkWidth + 4 + textWidth + 4, qMax(fm.height() + 2, MarkHeight + 2));
}

QSize OwnerDrawButton::minimumSizeHint() const
{
    return (m_kind == PushButton || m_pushLike) ? QSize(16, 16) : QSize(MarkWidth, MarkHeight);
}

// ---- input ----

bool OwnerDrawButton::event(QEvent *event)
{
    // A disabled button lets the mouse through to what lies under it, as
    // any other disabled control does (QAbstractButton would keep it).
    if (!isEnabled()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::ContextMenu:
            return QWidget::event(event); // NOLINT(bugprone-parent-virtual-call)
        default:
            break;
        }
    }
    return QAbstractButton::event(event);
}

void OwnerDrawButton::mousePressEvent(QMouseEvent *event)
{
    QAbstractButton::mousePressEvent(event);
    if (isDown())
        setFocus(Qt::MouseFocusReason);
}

void OwnerDrawButton::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Down:
        // The arrows move the check round the radio group in the group's
        // order; a check box or push button leaves them to its parent.
        if (m_kind == RadioButton && !isDown()) {
            const bool forward = event->key() == Qt::Key_Right || event->key() == Qt::Key_Down;
            moveInGroup(forward ? +1 : -1);
            event->accept();
        } else {
            QWidget::keyPressEvent(event);
        }
        return;
    default:
        QAbstractButton::keyPressEvent(event);
        return;
    }
}

void OwnerDrawButton::moveInGroup(int direction)
{
    const auto members = groupMembers();
    const int self = members.indexOf(this);
    if (self < 0 || members.size() < 2)
        return;
    // The next usable member in the direction, going round; disabled or
    // hidden members are passed over.
    OwnerDrawButton *target = nullptr;
    for (int step = 1; step < members.size(); ++step) {
        OwnerDrawButton *candidate
            = members.at(((self + direction * step) % members.size() + members.size()) % members.size());
        if (candidate->isEnabled() && !candidate->isHidden()) {
            target = candidate;
            break;
        }
    }
    if (!target)
        return;
    target->setCheck(Checked);
    QPointer<OwnerDrawButton> guard(target);
    target->setFocus(Qt::OtherFocusReason);
    // A click on the member that holds the check changes nothing and
    // reports it (clicked(), and the group's idClicked()).
    if (guard)
        guard->click();
}

void OwnerDrawButton::focusInEvent(QFocusEvent *event)
{
    // Past QAbstractButton, which takes the tab stop from the other members
    // of the group: here tabbing into a radio group lands on its checked
    // member, and Tab leaves the group as a whole (focusNextPrevChild).
    QWidget::focusInEvent(event); // NOLINT(bugprone-parent-virtual-call)
    update();
    if (m_kind == RadioButton && check() == Unchecked && !isDown()) {
        const auto members = groupMembers();
        for (OwnerDrawButton *other : members) {
            if (other != this && other->check() == Checked && other->isEnabled() && !other->isHidden()) {
                other->setFocus(event->reason());
                break;
            }
        }
    }
}

bool OwnerDrawButton::focusNextPrevChild(bool next)
{
    // Tab leaves the radio group as a whole instead of visiting (and being
    // sent back from) its unchecked members.
    if (m_kind == RadioButton) {
        const auto members = groupMembers();
        QWidget *w = this;
        for (int guard = 0; guard < 10000; ++guard) {
            w = next ? w->nextInFocusChain() : w->previousInFocusChain();
            if (!w || w == this)
                break;
            auto *button = qobject_cast<OwnerDrawButton *>(w);
            if (button && members.contains(button))
                continue;
            if (w->window() == window() && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled()
                && w->isVisibleTo(window()) && !w->focusProxy()) {
                w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                return true;
            }
        }
    }
    return QAbstractButton::focusNextPrevChild(next);
}

void OwnerDrawButton::changeEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::PaletteChange:
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::EnabledChange:
        update();
        break;
    default:
        break;
    }
    QAbstractButton::changeEvent(event);
}

// ---- drawing ----

void OwnerDrawButton::paintEvent(QPaintEvent *)
{
    const qreal dpr = devicePixelRatioF();
    const QSize pixelSize = (QSizeF(size()) * dpr).toSize();
    if (m_buffer.size() != pixelSize || !qFuzzyCompare(m_buffer.devicePixelRatio(), dpr)) {
        m_buffer = QPixmap(pixelSize);
        m_buffer.setDevicePixelRatio(dpr);
    }
    {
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
    if (m_textLeft)
        return QRect(2, 0, qMax(0, width() - 2 - MarkWidth - 2), height());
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
    f.setBold(m_bold);
    painter.setFont(f);
    QColor textColour = c.text;
    if (pushLike && (isDown() || (m_flat && isChecked())))
        textColour = c.highlight;
    else if (!isEnabled())
        textColour = c.shadow;
    painter.setPen(textColour);
    const QRect tr = textRect();
    const int flags = textFlags();
    QRect drawn;
    painter.drawText(tr, flags, text(), &drawn);

    // Focus.
    if (hasFocus()) {
        QPen pen(c.text, 1, Qt::DotLine);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.setRenderHint(QPainter::Antialiasing, false);
        if (pushLike)
            painter.drawRect(rect().adjusted(4, 4, -5, -5));
        else if (!text().isEmpty())
            painter.drawRect(drawn.adjusted(-2, 0, 2, 0).intersected(rect()).adjusted(0, 0, -1, -1));
    }
}

void OwnerDrawButton::drawPushLike(QPainter &painter) const
{
    const ButtonColours c = coloursOf(palette());
    const bool checked = isChecked();
    const QRectF outline = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(outline, 3, 3);

    painter.setRenderHint(QPainter::Antialiasing, false);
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
            painter.drawLine(inner.topLeft(), inner.topRight());
            painter.drawLine(inner.topLeft(), inner.bottomLeft());
        } else {
            painter.fillRect(inner, c.face);
            painter.setPen(c.highlight);
            painter.drawLine(inner.topLeft(), inner.topRight() - QPoint(1, 0));
            painter.drawLine(inner.topLeft(), inner.bottomLeft() - QPoint(0, 1));
            painter.setPen(c.shadow);
            painter.drawLine(inner.bottomLeft(), inner.bottomRight());
            painter.drawLine(inner.topRight(), inner.bottomRight());
        }
        painter.setPen(isEnabled() ? c.frame : c.shadow);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(square.adjusted(0, 0, -1, -1));

        const QColor markColour = isEnabled() ? c.darkShadow : c.shadow;
        painter.setPen(markColour);
        const int x = square.left(), y = square.top();
        if (isChecked()) {
            for (int t = 0; t < 2; ++t) {
                if (m_tickStyle == Cross) {
                    painter.drawLine(x + 3 + t, y + 3, x + 7 + t, y + 8);
                    painter.drawLine(x + 7 + t, y + 3, x + 3 + t, y + 8);
                } else {
                    painter.drawLine(x + 3, y + 5 + t, x + 5, y + 7 + t);
                    painter.drawLine(x + 5, y + 7 + t, x + 9, y + 3 + t);
                }
            }
        } else if (m_indeterminate) {
            painter.drawLine(x + 3, y + 5, x + 8, y + 5);
            painter.drawLine(x + 3, y + 6, x + 8, y + 6);
        }
        return;
    }

    // Radio button: a round box with a 3-D rim and a dot when checked.
    if (isDown()) {
        c.face = darker(c.face, 40);
        c.highlight = darker(c.highlight, 40);
        c.light = darker(c.light, 40);
        c.shadow = darker(c.shadow, 40);
        c.darkShadow = darker(c.darkShadow, 40);
    }
    const QRectF round(box.left() + 0.5, box.top() + 0.5, MarkHeight - 1, MarkHeight - 1);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(c.face);
    painter.drawEllipse(round);
    painter.setBrush(Qt::NoBrush);
    // Outer rim: bright upper left, dark lower right; inner rim likewise.
    painter.setPen(QPen(c.highlight, 1));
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
