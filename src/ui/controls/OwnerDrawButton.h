#pragma once

#include <QAbstractButton>
#include <QPixmap>

class QButtonGroup;

// A button that draws itself in the palette's 3-D colours with rounded
// corners and shows the pointing hand: the "PEQ ON" and link check boxes, the
// polarity and transfer-direction radio buttons, the 36 flat radio buttons of
// the channel link grid.
//
// Dialogs build it from code and set the style bits of their layout:
//
//     auto *peqOn = new OwnerDrawButton(OwnerDrawButton::CheckBox, tr("PEQ ON"), panel);
//     peqOn->setPushLike(true);
//     connect(peqOn, &OwnerDrawButton::clicked, panel, [=] { ... peqOn->check() ... });
//
// Radio buttons form groups: explicitly through a QButtonGroup (the channel
// link grid has one per column, each button's id its row), otherwise all
// radio buttons of the same parent that are in no explicit group form one.
//
// setCheck() never emits clicked(); clicked() is emitted for a mouse click
// inside the button, for the space key and, on the newly checked member, for
// the arrow keys of a radio group. A check box can also show a third,
// indeterminate state; a click takes it to checked.

class OwnerDrawButton : public QAbstractButton
{
    Q_OBJECT
public:
    enum Kind { PushButton = 0, CheckBox = 1, RadioButton = 2 };
    enum CheckState { Unchecked = 0, Checked = 1, Indeterminate = 2 };
    enum TickStyle { Tick = 0, Cross = 1 };

    // The style bits of a button in a dialog layout, for setStyleBits().
    enum StyleBit : quint32 {
        TextLeftBit = 0x20,
        AlignLeftBit = 0x100,
        AlignRightBit = 0x200,
        AlignTopBit = 0x400,
        AlignBottomBit = 0x800,
        PushLikeBit = 0x1000,
        FlatBit = 0x8000,
    };

    explicit OwnerDrawButton(Kind kind, const QString &text = QString(), QWidget *parent = nullptr);
    ~OwnerDrawButton() override;

    Kind kind() const { return m_kind; }

    // Check state (check box and radio button kinds only; ignored on a push
    // button and for a value that is no state). Repaints only when the state
    // changes; never emits clicked(). Unchecked unchecks a radio button even
    // when it is the checked member of its group; Checked unchecks the other
    // members.
    void setCheck(int state);
    int check() const;

    void setPushLike(bool on);
    bool isPushLike() const { return m_pushLike; }
    void setFlat(bool on);
    bool isFlat() const { return m_flat; }
    // The mark on the right and the text on its left.
    void setTextLeft(bool on);
    bool isTextLeft() const { return m_textLeft; }
    // Horizontal (left, right, else centred) and vertical (top, bottom,
    // else centred) placement of the text or the mark.
    void setAlignment(Qt::Alignment alignment);
    Qt::Alignment alignment() const { return m_alignment; }
    // All of the above from the bits of a dialog layout (StyleBit).
    void setStyleBits(quint32 bits);
    quint32 styleBits() const;

    void setTickStyle(TickStyle style);
    TickStyle tickStyle() const { return m_tickStyle; }
    void setBold(bool on);
    bool isBold() const { return m_bold; }

    // The members of this button's radio group in order (the explicit
    // QButtonGroup's order, else the parent's), this one included (radio
    // buttons only; empty for the other kinds).
    QList<OwnerDrawButton *> groupMembers() const;

    // The left button or the space key is held and the pointer is inside.
    bool isPressed() const { return isDown(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void nextCheckState() override;

private:
    // The box that holds the check or radio mark.
    static constexpr int MarkWidth = 13;
    static constexpr int MarkHeight = 12;

    void moveInGroup(int direction);
    // Drawing (OwnerDrawButtonPainter.cpp).
    void drawButton(QPainter &painter) const;
    void drawPushLike(QPainter &painter) const;
    void drawMark(QPainter &painter, const QRect &box) const;
    QRect markBox() const;
    QRect textRect() const;
    int textFlags() const;

    Kind m_kind;
    bool m_indeterminate = false;
    bool m_pushLike = false;
    bool m_flat = false;
    bool m_textLeft = false;
    Qt::Alignment m_alignment;
    TickStyle m_tickStyle = Tick;
    bool m_bold = false;
    mutable QPixmap m_buffer;
};
