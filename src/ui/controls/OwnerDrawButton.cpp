#include "ui/controls/OwnerDrawButton.h"

#include <QButtonGroup>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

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
