#include "ui/controls/HandCursorButton.h"
#include "ui/controls/HandCursorPicture.h"
#include "ui/controls/HandCursorSlider.h"

#include <QSignalSpy>
#include <QTest>

class TestHandCursorControls : public QObject
{
    Q_OBJECT

private slots:
    void everyControlShowsTheHand();
    void pictureReportsAClick();
    void pictureReleasedOutsideIsNoClick();
};

void TestHandCursorControls::everyControlShowsTheHand()
{
    HandCursorButton button("File Open");
    HandCursorSlider slider(Qt::Vertical);
    HandCursorPicture picture;
    QCOMPARE(button.cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(slider.cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(picture.cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(slider.orientation(), Qt::Vertical);
}

void TestHandCursorControls::pictureReportsAClick()
{
    QPixmap cell(31, 15);
    cell.fill(Qt::gray);
    HandCursorPicture picture(cell);
    QCOMPARE(picture.sizeHint(), QSize(31, 15));
    picture.resize(picture.sizeHint());
    picture.show();
    QSignalSpy clicked(&picture, &HandCursorPicture::clicked);
    QTest::mouseClick(&picture, Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
    QTest::mouseClick(&picture, Qt::RightButton);
    QCOMPARE(clicked.count(), 1);
}

void TestHandCursorControls::pictureReleasedOutsideIsNoClick()
{
    QWidget window;
    auto *picture = new HandCursorPicture(&window);
    picture->setGeometry(10, 10, 31, 15);
    window.resize(100, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy clicked(picture, &HandCursorPicture::clicked);
    QTest::mousePress(picture, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(picture, QPoint(60, 60));
    QTest::mouseRelease(picture, Qt::LeftButton, {}, QPoint(60, 60));
    QCOMPARE(clicked.count(), 0);
}

QTEST_MAIN(TestHandCursorControls)
#include "tst_handcursorcontrols.moc"
