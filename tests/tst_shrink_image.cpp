// Shrinking an image to fit a square: each pixel the average of the area it
// covers, the aspect kept, done on the calling thread.
#include "graphics/ShrinkImage.h"

#include <QGuiApplication>
#include <QTest>

#include <initializer_list>

namespace {

// A one-channel-per-byte image from its rows of bytes (three or four a pixel).
QImage ImageOf(QImage::Format format, int width, std::initializer_list<int> bytes)
{
    // Any format other than the two three-byte ones counts as four bytes a pixel.
    const int perPixel = format == QImage::Format_RGB888 || format == QImage::Format_BGR888 ? 3 : 4;
    // The height follows from the number of bytes: 12 bytes at width 2 and three a pixel make 12 /
    // 6 = 2 rows. The division drops a remainder, so the bytes must fill whole rows.
    const int height = int(bytes.size()) / (width * perPixel);
    QImage image(width, height, format);
    auto byte = bytes.begin();
    // Each row is reached through scanLine because QImage pads rows to four bytes: two RGB888
    // pixels take 6 bytes but the next row starts at 8.
    for (int y = 0; y < height; ++y)
        for (int i = 0; i < width * perPixel; ++i)
            image.scanLine(y)[i] = uchar(*byte++);
    return image;
}

} // namespace

class TestShrinkImage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void averagesTheAreaEachPixelCovers_data();
    void averagesTheAreaEachPixelCovers();
    void keepsTheAspectOfWhatItFits_data();
    void keepsTheAspectOfWhatItFits();
};

void TestShrinkImage::averagesTheAreaEachPixelCovers_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<int>("side");
    QTest::addColumn<QImage>("expected");
    const auto rgb = QImage::Format_RGB888;
    QTest::newRow("halves of two colours")
        << ImageOf(rgb, 4, {255, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 255}) << 2
        << ImageOf(rgb, 2, {255, 0, 0, 0, 0, 255});
    // 127.5 rounds up.
    QTest::newRow("a checkerboard to its mean")
        << ImageOf(rgb, 2, {0, 0, 0, 255, 255, 255, 255, 255, 255, 0, 0, 0}) << 1
        << ImageOf(rgb, 1, {128, 128, 128});
    // Three pixels onto two: each output takes one and a half, the middle
    // one shared half and half.
    QTest::newRow("a third smaller, in shares")
        << ImageOf(QImage::Format_BGR888, 3, {0, 0, 0, 90, 90, 90, 180, 180, 180}) << 2
        << ImageOf(QImage::Format_BGR888, 2, {30, 30, 30, 150, 150, 150});
    // The last byte, alpha, goes from 0 and 255 to 127.5, rounded up to 128. Premultiplied colours
    // can be averaged byte by byte like it: (0 + 200) / 2 = 100.
    QTest::newRow("four bytes a pixel, alpha averaged too")
        << ImageOf(QImage::Format_ARGB32_Premultiplied, 2, {0, 0, 0, 0, 200, 100, 50, 255}) << 1
        << ImageOf(QImage::Format_ARGB32_Premultiplied, 1, {100, 50, 25, 128});
    // Two pixels by one already fit a side of 2, so the same pixels must come back, not an
    // enlarged picture.
    QTest::newRow("small enough already")
        << ImageOf(rgb, 2, {1, 2, 3, 4, 5, 6}) << 2 << ImageOf(rgb, 2, {1, 2, 3, 4, 5, 6});
}

void TestShrinkImage::averagesTheAreaEachPixelCovers()
{
    QFETCH(QImage, image);
    QFETCH(int, side);
    QFETCH(QImage, expected);
    // QImage's equality covers size and format as well as pixels.
    QCOMPARE(vireska::ShrinkToFit(image, side), expected);
}

void TestShrinkImage::keepsTheAspectOfWhatItFits_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("format");
    QTest::addColumn<QSize>("expected");
    QTest::addColumn<int>("expectedFormat");
    // The longer side becomes 200 and the other follows: 600 * 200 / 900 = 133.3, so 133.
    QTest::newRow("landscape") << QSize(900, 600) << int(QImage::Format_BGR888) << QSize(200, 133)
                               << int(QImage::Format_BGR888);
    QTest::newRow("portrait") << QSize(512, 2048) << int(QImage::Format_RGB32) << QSize(50, 200)
                              << int(QImage::Format_RGB32);
    // In proportion the height would be 3 * 200 / 10000 = 0.06, which must not become an empty
    // image.
    QTest::newRow("a line keeps a pixel of height") << QSize(10000, 3) << int(QImage::Format_RGB888)
                                                    << QSize(200, 1) << int(QImage::Format_RGB888);
    QTest::newRow("another format, premultiplied")
        << QSize(300, 300) << int(QImage::Format_ARGB32) << QSize(200, 200)
        << int(QImage::Format_ARGB32_Premultiplied);
}

void TestShrinkImage::keepsTheAspectOfWhatItFits()
{
    QFETCH(QSize, size);
    QFETCH(int, format);
    QFETCH(QSize, expected);
    QFETCH(int, expectedFormat);
    QImage image(size, QImage::Format(format));
    // The colour is opaque, so premultiplying leaves it unchanged and one expected colour serves
    // every format.
    image.fill(QColor(10, 120, 230));
    const QImage shrunk = vireska::ShrinkToFit(image, 200);
    QCOMPARE(shrunk.size(), expected);
    QCOMPARE(int(shrunk.format()), expectedFormat);
    // A plain colour stays itself.
    QCOMPARE(shrunk.pixelColor(expected.width() / 2, expected.height() / 2), QColor(10, 120, 230));
}

QTEST_MAIN(TestShrinkImage)
#include "tst_shrink_image.moc"
