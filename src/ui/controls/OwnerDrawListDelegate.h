#pragma once

#include <QAbstractItemDelegate>

class OwnerDrawListBox;

// Item height and drawing of the OwnerDrawListBox.
class OwnerDrawListDelegate : public QAbstractItemDelegate
{
    Q_OBJECT
public:
    explicit OwnerDrawListDelegate(OwnerDrawListBox *listBox);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Height of an item with this text in a row of the given width: the
    // text wrapped with tabs expanded, at least the icon height + 4 with an
    // image list, then + 4.
    int itemHeight(const QString &text, int rowWidth) const;

private:
    int iconAreaWidth() const;

    OwnerDrawListBox *m_listBox;
};
