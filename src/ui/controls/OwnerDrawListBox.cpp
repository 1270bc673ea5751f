/*
 * A single-selection list of text rows in white on black, where each row stores an image number
 * and the pixmaps sit in one shared list. Rows are addressed by position, and a bad position
 * changes nothing. Disabling a row also deselects it.
 */
#include "ui/controls/OwnerDrawListBox.h"

#include "ui/controls/OwnerDrawListDelegate.h"

#include <QItemSelectionModel>

OwnerDrawListBox::OwnerDrawListBox(QWidget *parent)
    : QListWidget(parent)
    , m_delegate(new OwnerDrawListDelegate(this))
{
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(16);
    f.setWeight(QFont::Normal);
    setFont(f);

    setItemDelegate(m_delegate);
    setUniformItemSizes(false);
    setWordWrap(true);
    setResizeMode(QListView::Adjust);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::SingleSelection);

    // White on black; the disabled text colour stays the system's grey.
    QPalette p = palette();
    p.setColor(QPalette::Base, Qt::black);
    for (auto group : {QPalette::Active, QPalette::Inactive})
        p.setColor(group, QPalette::Text, Qt::white);
    setPalette(p);
    viewport()->setAutoFillBackground(true);

    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &OwnerDrawListBox::dropDisabledFromSelection);
}

int OwnerDrawListBox::addText(const QString &text, int image)
{
    return insertText(-1, text, image);
}

int OwnerDrawListBox::insertText(int position, const QString &text, int image)
{
    // With three rows, 0 to 3 are accepted and 3 appends, as -1 does; 4 is refused. The caller
    // gets the real position back, never the -1 it passed to append.
    if (position < -1 || position > count())
        return -1;
    if (position == -1)
        position = count();
    auto *item = new QListWidgetItem(text);
    item->setData(ImageIndexRole, image);
    insertItem(position, item);
    return position;
}

bool OwnerDrawListBox::deleteText(int position)
{
    if (position < 0 || position >= count())
        return false;
    // takeItem() hands the item over to the caller, so it has to be deleted here.
    delete takeItem(position);
    return true;
}

int OwnerDrawListBox::replaceText(int position, const QString &text, int image)
{
    // deleteText() also turns away -1, which insertText() would take as an append. The row becomes
    // a new item, so a disabled row comes back enabled and unselected.
    if (!deleteText(position))
        return -1;
    return insertText(position, text, image);
}

void OwnerDrawListBox::enableItem(int position, bool enable)
{
    QListWidgetItem *it = item(position);
    if (!it)
        return;
    const Qt::ItemFlags flags = it->flags();
    const Qt::ItemFlags wanted = enable ? (flags | Qt::ItemIsEnabled) : (flags & ~Qt::ItemIsEnabled);
    if (wanted == flags)
        return;
    it->setFlags(wanted); // repaints the row
    if (!enable)
        it->setSelected(false);
}

bool OwnerDrawListBox::isItemEnabled(int position) const
{
    const QListWidgetItem *it = item(position);
    return it && (it->flags() & Qt::ItemIsEnabled);
}

int OwnerDrawListBox::imageIndex(int position) const
{
    const QListWidgetItem *it = item(position);
    if (!it)
        return -1;
    // Items added through the plain QListWidget calls have no image.
    const QVariant image = it->data(ImageIndexRole);
    // toInt() on an unset value would give 0, which is a usable image number.
    return image.isValid() ? image.toInt() : -1;
}

void OwnerDrawListBox::setImageList(const QList<QPixmap> &images, QSize iconSize)
{
    m_images = images;
    // Without a valid size the first pixmap decides, in logical pixels: 32 x 32 at a ratio of 2
    // counts as 16 x 16.
    if (!iconSize.isValid() && !images.isEmpty())
        iconSize = images.first().deviceIndependentSize().toSize();
    m_imageSize = images.isEmpty() ? QSize() : iconSize;
    doItemsLayout();
    viewport()->update();
}

void OwnerDrawListBox::setSelectionStyle(SelectionStyle style)
{
    if (m_selectionStyle == style)
        return;
    m_selectionStyle = style;
    viewport()->update();
}

void OwnerDrawListBox::dropDisabledFromSelection()
{
    // The list is a copy, so the loop stays valid although each deselection can emit
    // selectionChanged and enter this slot again.
    const auto selected = selectionModel()->selectedIndexes();
    for (const QModelIndex &index : selected) {
        if (!(index.flags() & Qt::ItemIsEnabled))
            selectionModel()->select(index, QItemSelectionModel::Deselect);
    }
}
