#include "ui/controls/OwnerDrawButton.h"

#include <QButtonGroup>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

QPalette knownPalette()
{
    QPalette p;
    p.setColor(QPalette::Light, QColor(255, 255, 255));
    p.setColor(QPalette::Midlight, QColor(223, 223, 223));
    p.setColor(QPalette::Button, QColor(192, 192, 192));
    p.setColor(QPalette::Dark, QColor(128, 128, 128));
    p.setColor(QPalette::Shadow, QColor(0, 0, 0));
    p.setColor(QPalette::Base, QColor(255, 255, 255));
    p.setColor(QPalette::ButtonText, QColor(0, 0, 0));
    return p;
}

} // namespace

class TestOwnerDrawButton : public QObject
{
    Q_OBJECT

private slots:
    void pushLikeCheckBoxClickedTwice();
    void linkGridColumnsAreSeparateGroups();
    void implicitGroupIsTheParentsRadioButtons();
    void pressMoveOutReleaseDoesNothing();
    void moveBackInAndReleaseClicks();
    void setCheckWithSameStateDoesNotRepaint();
    void setCheckNeverNotifies();
    void spaceKeyActsAsClick();
    void arrowKeysMoveTheCheckInTheGroup_data();
    void arrowKeysMoveTheCheckInTheGroup();
    void arrowKeyInSingleRadioKeepsItChecked();
    void focusGoesToTheCheckedRadio();
    void tabLeavesTheRadioGroupAsAWhole();
    void styleBitsOfTheLayout();
    void drawsRaisedWhenOffAndSunkenWhenOn();
    void flatButtonInvertsWhenChecked();
    void showsTheHandCursor();
    void pushButtonOnlyNotifies();
};

void TestOwnerDrawButton::pushLikeCheckBoxClickedTwice()
{
    QWidget panel;
    auto *peqOn = new OwnerDrawButton(OwnerDrawButton::CheckBox, "PEQ ON", &panel);
    peqOn->setPushLike(true);
    peqOn->resize(60, 24);
    panel.show();
    QSignalSpy clicked(peqOn, &OwnerDrawButton::clicked);

    QTest::mouseClick(peqOn, Qt::LeftButton);
    QCOMPARE(peqOn->check(), int(OwnerDrawButton::Checked));
    QTest::mouseClick(peqOn, Qt::LeftButton);
    QCOMPARE(peqOn->check(), int(OwnerDrawButton::Unchecked));
    QCOMPARE(clicked.count(), 2);
    QVERIFY(!peqOn->isPressed());
}

void TestOwnerDrawButton::linkGridColumnsAreSeparateGroups()
{
    // Six columns (outputs A..F) of six push-like flat radio buttons (rows
    // "1 Group".."6 Group"); each column is its own group.
    QWidget dialog;
    QList<QButtonGroup *> columns;
    OwnerDrawButton *cell[6][6];
    for (int c = 0; c < 6; ++c) {
        auto *group = new QButtonGroup(&dialog);
        columns.append(group);
        for (int r = 0; r < 6; ++r) {
            auto *b = new OwnerDrawButton(OwnerDrawButton::RadioButton, QString(QChar('A' + c)), &dialog);
            b->setStyleBits(OwnerDrawButton::PushLikeBit | OwnerDrawButton::FlatBit);
            b->setGeometry(50 + 25 * c, 10 + 22 * r, 24, 21);
            group->addButton(b, r);
            cell[c][r] = b;
        }
        group->button(c)->setChecked(true); // every output in its own group
    }
    dialog.resize(220, 150);
    dialog.show();

    QSignalSpy columnC(columns[2], &QButtonGroup::idClicked);
    QTest::mouseClick(cell[2][4], Qt::LeftButton); // C into row 5
    QTest::mouseClick(cell[0][4], Qt::LeftButton); // A into row 5
    QTest::mouseClick(cell[5][0], Qt::LeftButton); // F into row 1

    const int expectedRow[6] = {4, 1, 4, 3, 4, 0};
    for (int c = 0; c < 6; ++c) {
        QCOMPARE(columns[c]->checkedId(), expectedRow[c]);
        for (int r = 0; r < 6; ++r)
            QCOMPARE(cell[c][r]->isChecked(), r == expectedRow[c]);
    }
    QCOMPARE(columnC.count(), 1);
    QCOMPARE(columnC.first().first().toInt(), 4);
}

void TestOwnerDrawButton::implicitGroupIsTheParentsRadioButtons()
{
    QWidget panel;
    auto *normal = new OwnerDrawButton(OwnerDrawButton::RadioButton, "Normal", &panel);
    auto *inverse = new OwnerDrawButton(OwnerDrawButton::RadioButton, "Inverse", &panel);
    auto *link = new OwnerDrawButton(OwnerDrawButton::CheckBox, "Link", &panel);
    QWidget other;
    auto *elsewhere = new OwnerDrawButton(OwnerDrawButton::RadioButton, "Other", &other);
    normal->setGeometry(0, 0, 80, 20);
    inverse->setGeometry(0, 30, 80, 20);
    link->setGeometry(0, 60, 80, 20);
    normal->setCheck(OwnerDrawButton::Checked);
    link->setCheck(OwnerDrawButton::Checked);
    elsewhere->setCheck(OwnerDrawButton::Checked);
    panel.show();

    QCOMPARE(normal->groupMembers(), (QList<OwnerDrawButton *>{normal, inverse}));
    QTest::mouseClick(inverse, Qt::LeftButton);
    QVERIFY(inverse->isChecked());
    QVERIFY(!normal->isChecked());
    QVERIFY(link->isChecked());
    QVERIFY(elsewhere->isChecked());
}

void TestOwnerDrawButton::pressMoveOutReleaseDoesNothing()
{
    QWidget panel;
    auto *box = new OwnerDrawButton(OwnerDrawButton::CheckBox, "Link(On/Off)", &panel);
    box->setGeometry(10, 10, 100, 20);
    panel.resize(200, 100);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QSignalSpy clicked(box, &OwnerDrawButton::clicked);

    QTest::mousePress(box, Qt::LeftButton, {}, QPoint(20, 10));
    QVERIFY(box->isPressed());
    QTest::mouseMove(box, QPoint(150, 60));
    QVERIFY(!box->isPressed());
    QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(150, 60));

    QCOMPARE(clicked.count(), 0);
    QCOMPARE(box->check(), int(OwnerDrawButton::Unchecked));
    QVERIFY(!box->isPressed());
}

void TestOwnerDrawButton::moveBackInAndReleaseClicks()
{
    QWidget panel;
    auto *box = new OwnerDrawButton(OwnerDrawButton::CheckBox, "Link(On/Off)", &panel);
    box->setGeometry(10, 10, 100, 20);
    panel.resize(200, 100);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QSignalSpy clicked(box, &OwnerDrawButton::clicked);

    QTest::mousePress(box, Qt::LeftButton, {}, QPoint(20, 10));
    QTest::mouseMove(box, QPoint(150, 60));
    QTest::mouseMove(box, QPoint(30, 10));
    QVERIFY(box->isPressed());
    QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(30, 10));
    QCOMPARE(clicked.count(), 1);
    QVERIFY(box->isChecked());
}

void TestOwnerDrawButton::setCheckWithSameStateDoesNotRepaint()
{
    QWidget panel;
    auto *radio = new OwnerDrawButton(OwnerDrawButton::RadioButton, "Normal", &panel);
    radio->setGeometry(0, 0, 80, 20);
    radio->setCheck(OwnerDrawButton::Checked);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QCoreApplication::processEvents();

    PaintCounter counter;
    radio->installEventFilter(&counter);
    radio->setCheck(OwnerDrawButton::Checked);
    QCoreApplication::processEvents();
    QCOMPARE(counter.paints, 0);

    radio->setCheck(OwnerDrawButton::Unchecked);
    QTRY_VERIFY(counter.paints > 0);
}

void TestOwnerDrawButton::setCheckNeverNotifies()
{
    OwnerDrawButton box(OwnerDrawButton::CheckBox, "Link");
    QSignalSpy clicked(&box, &OwnerDrawButton::clicked);
    box.setCheck(OwnerDrawButton::Checked);
    box.setCheck(OwnerDrawButton::Indeterminate);
    QCOMPARE(box.check(), int(OwnerDrawButton::Indeterminate));
    box.setCheck(7); // not a state
    QCOMPARE(box.check(), int(OwnerDrawButton::Indeterminate));
    QCOMPARE(clicked.count(), 0);

    OwnerDrawButton push(OwnerDrawButton::PushButton, "Go");
    push.setCheck(OwnerDrawButton::Checked);
    QCOMPARE(push.check(), int(OwnerDrawButton::Unchecked));
}

void TestOwnerDrawButton::spaceKeyActsAsClick()
{
    QWidget panel;
    auto *box = new OwnerDrawButton(OwnerDrawButton::CheckBox, "Link", &panel);
    box->setGeometry(0, 0, 80, 20);
    panel.show();
    QSignalSpy clicked(box, &OwnerDrawButton::clicked);

    QTest::keyPress(box, Qt::Key_Space);
    QVERIFY(box->isPressed());
    QCOMPARE(clicked.count(), 0);
    QTest::keyPress(box, Qt::Key_Space, {}, -1); // a repeated press changes nothing
    QTest::keyRelease(box, Qt::Key_Space);
    QVERIFY(!box->isPressed());
    QVERIFY(box->isChecked());
    QCOMPARE(clicked.count(), 1);

    // A release without a press of its own is no click.
    QTest::keyRelease(box, Qt::Key_Space);
    QCOMPARE(clicked.count(), 1);
}

void TestOwnerDrawButton::arrowKeysMoveTheCheckInTheGroup_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("to");

    QTest::newRow("down") << 0 << int(Qt::Key_Down) << 1;
    QTest::newRow("right") << 1 << int(Qt::Key_Right) << 3; // 2 is disabled
    QTest::newRow("up goes round") << 0 << int(Qt::Key_Up) << 3;
    QTest::newRow("left") << 3 << int(Qt::Key_Left) << 1;
    QTest::newRow("down goes round") << 3 << int(Qt::Key_Down) << 0;
}

void TestOwnerDrawButton::arrowKeysMoveTheCheckInTheGroup()
{
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(int, to);

    QWidget dialog;
    QButtonGroup group;
    QList<OwnerDrawButton *> radios;
    for (int i = 0; i < 4; ++i) {
        auto *b = new OwnerDrawButton(OwnerDrawButton::RadioButton, QString("Mode %1").arg(i), &dialog);
        b->setGeometry(0, 25 * i, 100, 20);
        group.addButton(b, i);
        radios.append(b);
    }
    radios[2]->setEnabled(false);
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));

    radios[from]->setCheck(OwnerDrawButton::Checked);
    radios[from]->setFocus(Qt::TabFocusReason);
    QVERIFY(radios[from]->hasFocus());
    QSignalSpy clicked(&group, &QButtonGroup::idClicked);

    QTest::keyClick(radios[from], Qt::Key(key));

    QCOMPARE(group.checkedId(), to);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(radios[i]->isChecked(), i == to);
    QVERIFY(radios[to]->hasFocus());
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.first().first().toInt(), to);
}

void TestOwnerDrawButton::arrowKeyInSingleRadioKeepsItChecked()
{
    QWidget dialog;
    auto *only = new OwnerDrawButton(OwnerDrawButton::RadioButton, "Only", &dialog);
    only->setCheck(OwnerDrawButton::Checked);
    dialog.show();
    QSignalSpy clicked(only, &OwnerDrawButton::clicked);
    QTest::keyClick(only, Qt::Key_Down);
    QVERIFY(only->isChecked());
    QCOMPARE(clicked.count(), 0);
}

void TestOwnerDrawButton::focusGoesToTheCheckedRadio()
{
    QWidget dialog;
    auto *first = new OwnerDrawButton(OwnerDrawButton::RadioButton, "Download", &dialog);
    auto *second = new OwnerDrawButton(OwnerDrawButton::RadioButton, "Upload", &dialog);
    first->setGeometry(0, 0, 100, 20);
    second->setGeometry(0, 30, 100, 20);
    second->setCheck(OwnerDrawButton::Checked);
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));

    first->setFocus(Qt::TabFocusReason);
    QVERIFY(second->hasFocus());

    // A click on the unchecked one keeps the focus there and checks it.
    QTest::mouseClick(first, Qt::LeftButton);
    QVERIFY(first->hasFocus());
    QVERIFY(first->isChecked());
    QVERIFY(!second->isChecked());
}

void TestOwnerDrawButton::tabLeavesTheRadioGroupAsAWhole()
{
    QWidget dialog;
    auto *layout = new QVBoxLayout(&dialog);
    auto *before = new QLineEdit(&dialog);
    layout->addWidget(before);
    QList<OwnerDrawButton *> radios;
    for (int i = 0; i < 3; ++i) {
        radios.append(new OwnerDrawButton(OwnerDrawButton::RadioButton, QString("Mode %1").arg(i), &dialog));
        layout->addWidget(radios.last());
    }
    auto *after = new QPushButton("OK", &dialog);
    layout->addWidget(after);
    radios[1]->setCheck(OwnerDrawButton::Checked);
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));

    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    QVERIFY(radios[1]->hasFocus());
    QTest::keyClick(radios[1], Qt::Key_Tab);
    QVERIFY(after->hasFocus());
    QTest::keyClick(after, Qt::Key_Backtab);
    QVERIFY(radios[1]->hasFocus());
    QTest::keyClick(radios[1], Qt::Key_Backtab);
    QVERIFY(before->hasFocus());
}

void TestOwnerDrawButton::styleBitsOfTheLayout()
{
    OwnerDrawButton b(OwnerDrawButton::RadioButton, "A");
    b.setStyleBits(0x1000 | 0x8000 | 0x20 | 0x200 | 0x800);
    QVERIFY(b.isPushLike());
    QVERIFY(b.isFlat());
    QVERIFY(b.isTextLeft());
    QCOMPARE(b.alignment(), Qt::AlignRight | Qt::AlignBottom);
    QCOMPARE(b.styleBits(), quint32(0x1000 | 0x8000 | 0x20 | 0x200 | 0x800));

    b.setStyleBits(0x300 | 0xC00); // both bits: centred
    QCOMPARE(b.alignment(), Qt::Alignment());
    QVERIFY(!b.isPushLike());
}

void TestOwnerDrawButton::drawsRaisedWhenOffAndSunkenWhenOn()
{
    QWidget panel;
    panel.setPalette(knownPalette());
    auto *b = new OwnerDrawButton(OwnerDrawButton::CheckBox, QString(), &panel);
    b->setPushLike(true);
    b->setGeometry(0, 0, 60, 24);
    panel.show();

    // The outer edge just inside the outline: bright at the top when off,
    // dark when on; the other way round at the bottom.
    QImage off = b->grab().toImage();
    QCOMPARE(QColor(off.pixel(30, 1)), QColor(255, 255, 255));
    QCOMPARE(QColor(off.pixel(30, 22)), QColor(0, 0, 0));
    QCOMPARE(QColor(off.pixel(30, 12)), QColor(192, 192, 192));

    b->setCheck(OwnerDrawButton::Checked);
    QImage on = b->grab().toImage();
    QCOMPARE(QColor(on.pixel(30, 1)), QColor(0, 0, 0));
    QCOMPARE(QColor(on.pixel(30, 22)), QColor(255, 255, 255));
    // The face is a dither of highlight and face.
    QVERIFY(QColor(on.pixel(30, 12)) != QColor(on.pixel(31, 12)));

    // The palette decides the colours.
    QPalette p = knownPalette();
    p.setColor(QPalette::Button, QColor(10, 120, 200));
    panel.setPalette(p);
    b->setCheck(OwnerDrawButton::Unchecked);
    QCOMPARE(QColor(b->grab().toImage().pixel(30, 12)), QColor(10, 120, 200));
}

void TestOwnerDrawButton::flatButtonInvertsWhenChecked()
{
    QWidget dialog;
    dialog.setPalette(knownPalette());
    auto *b = new OwnerDrawButton(OwnerDrawButton::RadioButton, QString(), &dialog);
    b->setStyleBits(OwnerDrawButton::PushLikeBit | OwnerDrawButton::FlatBit);
    b->setGeometry(0, 0, 24, 21);
    dialog.show();

    QCOMPARE(QColor(b->grab().toImage().pixel(12, 10)), QColor(255, 255, 255));
    b->setCheck(OwnerDrawButton::Checked);
    QCOMPARE(QColor(b->grab().toImage().pixel(12, 10)), QColor(0, 0, 0));
}

void TestOwnerDrawButton::showsTheHandCursor()
{
    OwnerDrawButton b(OwnerDrawButton::CheckBox, "Link");
    QCOMPARE(b.cursor().shape(), Qt::PointingHandCursor);
}

void TestOwnerDrawButton::pushButtonOnlyNotifies()
{
    QWidget panel;
    auto *push = new OwnerDrawButton(OwnerDrawButton::PushButton, "Go", &panel);
    push->resize(60, 24);
    panel.show();
    QSignalSpy clicked(push, &OwnerDrawButton::clicked);
    QTest::mouseClick(push, Qt::LeftButton);
    QTest::keyClick(push, Qt::Key_Space);
    QCOMPARE(clicked.count(), 2);
    QCOMPARE(push->check(), int(OwnerDrawButton::Unchecked));
}

QTEST_MAIN(TestOwnerDrawButton)
#include "tst_ownerdrawbutton.moc"
