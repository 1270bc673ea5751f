#include "ui/controls/PixelArt.h"

#include <QTest>

namespace {

// A small picture with a pixel of every kind: colours, a one-pixel line and
// a transparent corner.
QImage sample()
{
    QImage image(5, 4, QImage::Format_ARGB32);
    image.fill(QColor(192, 192, 192));
    for (int y = 0; y < 4; ++y)
        image.setPixelColor(2, y, Qt::black);
    image.setPixelColor(0, 0, Qt::transparent);
    image.setPixelColor(4, 3, QColor(0, 128, 0));
    return image;
}

// How much black a row holds, in pixels' worth (a black pixel is 1).
qreal inkOfRow(const QImage &image, int y)
{
    qreal ink = 0;
    for (int x = 0; x < image.width(); ++x)
        ink += (255 - qGray(image.pixel(x, y))) / 255.0;
    return ink;
}

} // namespace

class TestPixelArt : public QObject
{
    Q_OBJECT

private slots:
    void wholeRatiosRepeatEveryPixel_data();
    void wholeRatiosRepeatEveryPixel();
    void pictureAlreadyAtTheRatioIsKept();
    void fractionalRatioGivesEveryLineTheSameWidth();
    void transparentNeighbourDoesNotDarkenAnEdge();
};

void TestPixelArt::wholeRatiosRepeatEveryPixel_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("2") << 2.0;
    QTest::newRow("3") << 3.0;
}

void TestPixelArt::wholeRatiosRepeatEveryPixel()
{
    QFETCH(qreal, ratio);
    const QImage picture = sample();
    const QImage shown = PixelArt::forRatio(picture, ratio);
    QCOMPARE(shown.devicePixelRatio(), ratio);
    QCOMPARE(shown.deviceIndependentSize(), QSizeF(picture.size()));
    const int n = int(ratio);
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            QCOMPARE(shown.pixel(x, y), picture.pixel(x / n, y / n));
}

void TestPixelArt::pictureAlreadyAtTheRatioIsKept()
{
    QImage picture = sample();
    QCOMPARE(PixelArt::forRatio(picture, 1.0), picture);
    picture.setDevicePixelRatio(2.0);
    const QImage shown = PixelArt::forRatio(picture, 2.0);
    QCOMPARE(shown, picture);
    QCOMPARE(shown.devicePixelRatio(), 2.0);
}

void TestPixelArt::fractionalRatioGivesEveryLineTheSameWidth()
{
    // A black line of one pixel at every column of a white picture: repeated
    // alone at 1.5 it would be two device pixels wide at one column and one
    // at the next. Each keeps one and a half pixels' worth of black.
    for (int column = 0; column < 8; ++column) {
        QImage picture(8, 2, QImage::Format_RGB32);
        picture.fill(Qt::white);
        picture.setPixelColor(column, 0, Qt::black);
        picture.setPixelColor(column, 1, Qt::black);
        const QImage shown = PixelArt::forRatio(picture, 1.5);
        QCOMPARE(shown.size(), QSize(12, 3));
        QCOMPARE(shown.devicePixelRatio(), 1.5);
        for (int y = 0; y < shown.height(); ++y)
            QVERIFY2(qAbs(inkOfRow(shown, y) - 1.5) < 0.05,
                     qPrintable(QStringLiteral("column %1: %2").arg(column).arg(inkOfRow(shown, y))));
    }
}

void TestPixelArt::transparentNeighbourDoesNotDarkenAnEdge()
{
    QImage picture(3, 1, QImage::Format_ARGB32);
    picture.setPixelColor(0, 0, QColor(255, 0, 0));
    picture.setPixelColor(1, 0, Qt::transparent);
    picture.setPixelColor(2, 0, QColor(255, 0, 0));
    const QImage shown = PixelArt::forRatio(picture, 1.5).convertToFormat(QImage::Format_ARGB32);
    bool blended = false;
    for (int x = 0; x < shown.width(); ++x) {
        const QColor c = shown.pixelColor(x, 0);
        if (c.alpha() == 0)
            continue;
        blended = blended || c.alpha() < 255;
        // Only the coverage fades at the edge, never the colour.
        QVERIFY2(c.red() >= 250 && c.green() <= 3 && c.blue() <= 3, qPrintable(c.name(QColor::HexArgb)));
    }
    QVERIFY(blended);
}

QTEST_APPLESS_MAIN(TestPixelArt)
#include "tst_pixelart.moc"
