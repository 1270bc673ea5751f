/*
 * Measures and paints the rows of the list box. The view asks sizeHint() for a row's size and
 * paint() for its drawing, which covers background, icon, text and focus line. Font, icons and
 * selection style are read from the list box on each call, so no copy here can go stale. Measuring
 * and painting share TextFlags and iconAreaWidth(); if they wrapped the text differently, rows
 * would cut it off or leave gaps.
 */
#include "ui/controls/OwnerDrawListDelegate.h"

#include "ui/controls/OwnerDrawListBox.h"
#include "ui/controls/PixelLines.h"

#include <QIcon>
#include <QPainter>

namespace {

constexpr int TextFlags = Qt::TextExpandTabs | Qt::TextWordWrap | Qt::AlignVCenter | Qt::AlignLeft;

} // namespace

OwnerDrawListDelegate::OwnerDrawListDelegate(OwnerDrawListBox *listBox)
    : QAbstractItemDelegate(listBox)
    , m_listBox(listBox)
{ }

int OwnerDrawListDelegate::iconAreaWidth() const
{
    // Three pixels either side of the icon, matching the + 3 in paint(): a 16-pixel icon gives 22.
    return m_listBox->hasImageList() ? m_listBox->imageSize().width() + 6 : 0;
}

int OwnerDrawListDelegate::itemHeight(const QString &text, int rowWidth) const
{
    const QFontMetrics fm(m_listBox->font());
    // A row narrower than the icon area would leave a zero or negative width to wrap in.
    const int textWidth = qMax(1, rowWidth - iconAreaWidth());
    int height = fm.boundingRect(QRect(0, 0, textWidth, 1 << 20), TextFlags, text).height();
    if (m_listBox->hasImageList())
        height = qMax(height, m_listBox->imageSize().height() + 4);
    return height + 4;
}

QSize OwnerDrawListDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const int width = m_listBox->viewport()->width();
    return QSize(width, itemHeight(index.data(Qt::DisplayRole).toString(), width));
}

void OwnerDrawListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const bool enabled = index.flags() & Qt::ItemIsEnabled;
    // A disabled row is drawn unselected even if the view still reports it as selected.
    const bool selected = enabled && (option.state & QStyle::State_Selected);
    const auto style = m_listBox->selectionStyle();

    QColor textColour = Qt::white;
    QColor background = Qt::black;
    if (!enabled) {
        textColour = m_listBox->palette().color(QPalette::Disabled, QPalette::Text);
        // A style whose grey would vanish on black or read as enabled.
        if (textColour.lightness() < 64 || textColour.lightness() > 224)
            textColour = QColor(128, 128, 128);
    } else if (selected) {
        textColour = Qt::black;
        background = OwnerDrawListBox::selectedBackground();
    }

    const QRect row = option.rect;
    painter->save();

    QRect textPart = row;
    if (m_listBox->hasImageList()) {
        const QRect iconArea(row.left(), row.top(), iconAreaWidth(), row.height());
        painter->fillRect(iconArea, (selected && style == OwnerDrawListBox::WholeRow) ? background : QColor(Qt::black));
        const QVariant imageData = index.data(OwnerDrawListBox::ImageIndexRole);
        // An invalid QVariant converts to 0, which would show the first image, so a missing role
        // becomes -1 here.
        const int image = imageData.isValid() ? imageData.toInt() : -1;
        const auto &images = m_listBox->imageList();
        if (image >= 0 && image < images.size() && !images.at(image).isNull()) {
            const QSize size = m_listBox->imageSize();
            QPixmap pixmap = images.at(image);
            if (!enabled)
                pixmap = QIcon(pixmap).pixmap(size, QIcon::Disabled);
            painter->drawPixmap(QRect(row.left() + 3, row.top() + 2, size.width(), size.height()), pixmap);
        }
        // QRect::right() is left + width - 1: an icon area of 22 pixels from 0 ends at 21, and the
        // text starts at 22.
        textPart.setLeft(iconArea.right() + 1);
    }

    const QString text = index.data(Qt::DisplayRole).toString();
    painter->setFont(m_listBox->font());
    // Clipped to the text part, so that text too long for the row cannot spread its highlight or
    // focus line beyond it.
    const QRect textBounds = painter->fontMetrics().boundingRect(textPart, TextFlags, text).intersected(textPart);
    if (style == OwnerDrawListBox::TextOnly) {
        painter->fillRect(textPart, Qt::black);
        painter->fillRect(textBounds, background);
    } else {
        painter->fillRect(textPart, background);
    }
    painter->setPen(textColour);
    painter->drawText(textPart, TextFlags, text);

    if (enabled && (option.state & QStyle::State_HasFocus)) {
        const QRect focus
            = style == OwnerDrawListBox::WholeRow ? row : (style == OwnerDrawListBox::TextPart ? textPart : textBounds);
        QPen pen(selected ? QColor(Qt::black) : QColor(Qt::white), 1, Qt::DotLine);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        // A one-pixel outline covers one pixel more than the rectangle's width and height, hence
        // the shrinking.
        PixelLines::drawRect(*painter, focus.adjusted(0, 0, -1, -1));
    }
    painter->restore();
}
