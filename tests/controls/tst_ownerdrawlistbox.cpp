#include "ui/controls/OwnerDrawListBox.h"
#include "ui/controls/OwnerDrawListDelegate.h"

#include <QTest>

namespace {

QPixmap devicePicture()
{
    QPixmap p(16, 16);
    p.fill(QColor(200, 40, 40));
    return p;
}

// A list of entries " Device.........1" ... as the main window fills it.
void fillDevices(OwnerDrawListBox &list, int count)
{
    list.setImageList({devicePicture()}, QSize(16, 16));
    for (int n = 1; n <= count; ++n)
        QCOMPARE(list.addText(QString(" Device.........%1").arg(n), 0), n - 1);
}

} // namespace

class TestOwnerDrawListBox : public QObject
{
    Q_OBJECT

private slots:
    void disabledItemCannotBeSelectedByClick();
    void keyboardPassesOverDisabledItems();
    void disabledItemCannotBeSelectedFromCode();
    void disablingTakesTheSelectionAway();
    void addInsertDeleteReplace();
    void itemHeight();
    void coloursOfTheRows();
    void usesArialSixteenPixels();
};

void TestOwnerDrawListBox::disabledItemCannotBeSelectedByClick()
{
    OwnerDrawListBox list;
    fillDevices(list, 5);
    list.enableItem(2, false);
    list.resize(160, 200);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));

    const QPoint disabled = list.visualItemRect(list.item(2)).center();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, disabled);
    QVERIFY(list.selectedItems().isEmpty());
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, disabled);
    QVERIFY(list.selectedItems().isEmpty());

    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(3)).center());
    QCOMPARE(list.selectedItems(), QList<QListWidgetItem *>{list.item(3)});
}

void TestOwnerDrawListBox::keyboardPassesOverDisabledItems()
{
    OwnerDrawListBox list;
    fillDevices(list, 5);
    list.enableItem(2, false);
    list.resize(160, 200);
    list.show();
    list.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&list));
    list.setCurrentRow(1);

    QTest::keyClick(list.viewport(), Qt::Key_Down);
    QCOMPARE(list.currentRow(), 3);
    QCOMPARE(list.selectedItems(), QList<QListWidgetItem *>{list.item(3)});
    QTest::keyClick(list.viewport(), Qt::Key_Up);
    QCOMPARE(list.currentRow(), 1);
}

void TestOwnerDrawListBox::disabledItemCannotBeSelectedFromCode()
{
    OwnerDrawListBox list;
    fillDevices(list, 3);
    list.enableItem(1, false);
    list.setCurrentRow(1);
    QVERIFY(!list.item(1)->isSelected());
    list.item(1)->setSelected(true);
    QVERIFY(!list.item(1)->isSelected());
}

void TestOwnerDrawListBox::disablingTakesTheSelectionAway()
{
    OwnerDrawListBox list;
    fillDevices(list, 3);
    list.setCurrentRow(2);
    QVERIFY(list.item(2)->isSelected());
    list.enableItem(2, false);
    QVERIFY(!list.isItemEnabled(2));
    QVERIFY(list.selectedItems().isEmpty());
    list.enableItem(2, true);
    QVERIFY(list.isItemEnabled(2));
    list.setCurrentRow(2);
    QVERIFY(list.item(2)->isSelected());
}

void TestOwnerDrawListBox::addInsertDeleteReplace()
{
    OwnerDrawListBox list;
    QCOMPARE(list.addText("a", 0), 0);
    QCOMPARE(list.addText("c"), 1);
    QCOMPARE(list.insertText(1, "b", 2), 1);
    QCOMPARE(list.insertText(-1, "d", 3), 3);
    QCOMPARE(list.insertText(9, "x"), -1);
    QCOMPARE(list.count(), 4);
    QCOMPARE(list.item(1)->text(), QStringLiteral("b"));
    QCOMPARE(list.imageIndex(1), 2);
    QCOMPARE(list.imageIndex(2), -1);
    QCOMPARE(list.imageIndex(7), -1);
    list.addItem(QStringLiteral("plain")); // the QListWidget call: no image
    QCOMPARE(list.imageIndex(4), -1);
    delete list.takeItem(4);

    list.enableItem(1, false);
    QCOMPARE(list.replaceText(1, "B", 5), 1);
    QCOMPARE(list.item(1)->text(), QStringLiteral("B"));
    QCOMPARE(list.imageIndex(1), 5);
    QVERIFY(list.isItemEnabled(1)); // a new item
    QCOMPARE(list.replaceText(4, "none"), -1);

    QVERIFY(list.deleteText(0));
    QVERIFY(!list.deleteText(3));
    QVERIFY(!list.deleteText(-1));
    QCOMPARE(list.count(), 3);
    QCOMPARE(list.item(0)->text(), QStringLiteral("B"));
}

void TestOwnerDrawListBox::itemHeight()
{
    OwnerDrawListBox list;
    list.resize(160, 200);
    auto *delegate = qobject_cast<OwnerDrawListDelegate *>(list.itemDelegate());
    QVERIFY(delegate);
    const int line = QFontMetrics(list.font()).height();

    // Text only: the text's height + 4.
    const int oneLine = delegate->itemHeight("Device", 140);
    QVERIFY(oneLine >= line + 4 && oneLine <= line + 5);
    // Word wrap in a narrow row makes the item taller.
    QVERIFY(delegate->itemHeight("Device one two three four five", 60) >= 2 * line + 4);
    // So does a line break.
    QVERIFY(delegate->itemHeight("Device\nsecond", 140) >= 2 * line + 4);

    // With an image list: at least the icon height + 4, then + 4.
    QPixmap tall(16, 40);
    tall.fill(Qt::white);
    list.setImageList({tall}, QSize(16, 40));
    QCOMPARE(delegate->itemHeight("Device", 140), 40 + 4 + 4);
    list.setImageList({devicePicture()}, QSize(16, 16));
    QCOMPARE(delegate->itemHeight("Device", 140), qMax(oneLine - 4, 16 + 4) + 4);
}

void TestOwnerDrawListBox::coloursOfTheRows()
{
    OwnerDrawListBox list;
    fillDevices(list, 4);
    list.enableItem(2, false);
    list.resize(200, 160);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    list.setCurrentRow(1);

    const QImage image = list.viewport()->grab().toImage();
    auto colourAt = [&image](const QPoint &p) { return QColor(image.pixel(p)); };
    const QRect normal = list.visualItemRect(list.item(0));
    const QRect selected = list.visualItemRect(list.item(1));
    const QRect disabled = list.visualItemRect(list.item(2));
    const int blankX = normal.right() - 3; // right of the text

    QCOMPARE(colourAt(QPoint(blankX, normal.center().y())), QColor(Qt::black));
    QCOMPARE(colourAt(QPoint(blankX, selected.center().y())), QColor(85, 170, 255));
    // Whole-row style: the icon area is highlighted as well (left of the icon).
    QCOMPARE(colourAt(QPoint(selected.left() + 1, selected.center().y())), QColor(85, 170, 255));
    QCOMPARE(colourAt(QPoint(blankX, disabled.center().y())), QColor(Qt::black));

    // Text colours: white on the normal row, black on the selected one,
    // grey on the disabled one.
    auto textColours = [&image](const QRect &row, const QColor &background) {
        QSet<QRgb> colours;
        for (int y = row.top(); y <= row.bottom(); ++y) {
            for (int x = row.left() + 22; x < row.right() - 4; ++x) {
                if (QColor(image.pixel(x, y)) != background)
                    colours.insert(image.pixel(x, y));
            }
        }
        return colours;
    };
    const auto normalText = textColours(normal, Qt::black);
    QVERIFY(normalText.contains(QColor(Qt::white).rgb()));
    QVERIFY(textColours(selected, QColor(85, 170, 255)).contains(QColor(Qt::black).rgb()));
    const auto disabledText = textColours(disabled, Qt::black);
    QVERIFY(!disabledText.isEmpty());
    for (QRgb c : disabledText)
        QVERIFY2(qRed(c) == qGreen(c) && qGreen(c) == qBlue(c) && qRed(c) <= 224, "disabled text is grey");
}

void TestOwnerDrawListBox::usesArialSixteenPixels()
{
    OwnerDrawListBox list;
    QCOMPARE(list.font().family(), QStringLiteral("Arial"));
    QCOMPARE(list.font().pixelSize(), 16);
    QCOMPARE(list.font().weight(), QFont::Normal);
}

QTEST_MAIN(TestOwnerDrawListBox)
#include "tst_ownerdrawlistbox.moc"
