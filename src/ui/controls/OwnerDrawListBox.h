#pragma once

#include <QListWidget>
#include <QPixmap>

class OwnerDrawListDelegate;

// The list box of the device list, the port list, the limiter list and the
// slot list: white text on black, the selected row black on light blue
// (85, 170, 255), disabled rows grey on black; optional icons from an image
// list; Arial, 16 pixels. Disabled items cannot be selected, neither by
// mouse nor by keyboard nor from code.
//
//     auto *devices = new OwnerDrawListBox(this);
//     devices->setImageList({QPixmap(":/icons/device.png")}, QSize(16, 16));
//     for (int n = 1; n <= 50; ++n)
//         devices->addText(QString(" Device.........%1").arg(n), 0);
//     connect(devices, &QListWidget::itemDoubleClicked, ...);
class OwnerDrawListBox : public QListWidget
{
    Q_OBJECT
public:
    // 0: the whole row is highlighted; 1: only the text part (the icon area
    // stays black); 2: only the text's own rectangle.
    enum SelectionStyle { WholeRow = 0, TextPart = 1, TextOnly = 2 };

    // Item data role that holds the image index (-1: no image).
    static constexpr int ImageIndexRole = Qt::UserRole + 1;

    explicit OwnerDrawListBox(QWidget *parent = nullptr);

    // Appends an item; returns its index, or -1 on failure.
    int addText(const QString &text, int imageIndex = -1);
    // Inserts at position (-1 appends); returns the index, or -1 when the
    // position is past the end.
    int insertText(int position, const QString &text, int imageIndex = -1);
    // Removes the item at position; false when there is none.
    bool deleteText(int position);
    // Delete then insert at the same position (the new item is enabled);
    // returns the index or -1.
    int replaceText(int position, const QString &text, int imageIndex = -1);

    // Clears or sets the disabled state of an item and repaints it. A
    // disabled item loses its selection.
    void enableItem(int position, bool enable);
    bool isItemEnabled(int position) const;
    int imageIndex(int position) const;

    // The image list (icons of one size); an empty list detaches it.
    void setImageList(const QList<QPixmap> &images, QSize iconSize = QSize());
    const QList<QPixmap> &imageList() const { return m_images; }
    QSize imageSize() const { return m_imageSize; }
    bool hasImageList() const { return !m_images.isEmpty(); }

    void setSelectionStyle(SelectionStyle style);
    SelectionStyle selectionStyle() const { return m_selectionStyle; }

    static QColor selectedBackground() { return QColor(85, 170, 255); }

private:
    void dropDisabledFromSelection();

    QList<QPixmap> m_images;
    QSize m_imageSize;
    SelectionStyle m_selectionStyle = WholeRow;
    OwnerDrawListDelegate *m_delegate;
};
