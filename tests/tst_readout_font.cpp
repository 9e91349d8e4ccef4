// The read-out texts fit their boxes in the face the program picks, whatever
// fonts the machine has: run once with this machine's fonts and once with
// DejaVu Sans alone (VIRESKA_EXPECT_PLAIN_FACE).
#include "graphics/Canvas.h"
#include "picture/Bitmap.h"
#include "readout/DefaultFont.h"
#include "readout/ReadoutBox.h"
#include "tests/TestPrinters.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QTest>

using namespace vireska;

namespace {

constexpr Color kAround{7, 99, 201};

// The columns a text covers, background and ink, drawn as a read-out draws it.
int DrawnWidth(Canvas& canvas, const QString& text)
{
    Bitmap& target = canvas.Target();
    canvas.FillRect(0, 0, target.Width(), target.Height(), kAround);
    canvas.DrawText(0, 0, text, kWhite);
    int width = 0;
    for (int y = 0; y < target.Height(); ++y)
        for (int x = 0; x < target.Width(); ++x)
            if (!(target.Pixel(x, y) == kAround))
                width = std::max(width, x + 1);
    return width;
}

bool HasInk(const Bitmap& bitmap)
{
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            if (bitmap.Pixel(x, y) == kBlack)
                return true;
    return false;
}

} // namespace

class TestReadoutFont : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theFaceFollowsTheInstalledFonts();
    void everyReadoutLineFitsItsBox_data();
    void everyReadoutLineFitsItsBox();
};

void TestReadoutFont::theFaceFollowsTheInstalledFonts()
{
    const bool condensed =
        QFontDatabase::families().contains(QStringLiteral("DejaVu Sans Condensed"));
    const QFont font = DefaultFont();
    qInfo("read-out face: %s, %d pixels", qPrintable(QFontInfo(font).family()), font.pixelSize());
    QVERIFY(FitsReadout(font));
    if (qEnvironmentVariableIsSet("VIRESKA_EXPECT_PLAIN_FACE")) {
        // Otherwise this run would test nothing the other does not.
        QVERIFY(!condensed);
        QCOMPARE(QFontInfo(font).family(), QStringLiteral("DejaVu Sans"));
        QVERIFY(font.pixelSize() < 11);
    } else if (condensed) {
        QCOMPARE(QFontInfo(font).family(), QStringLiteral("DejaVu Sans Condensed"));
        QCOMPARE(font.pixelSize(), 11);
    }
    // The same choice every time: it is made once.
    QCOMPARE(DefaultFont(), font);
}

void TestReadoutFont::everyReadoutLineFitsItsBox_data()
{
    QTest::addColumn<QString>("label");
    // The chart's labels, then the picture view's (which are among them).
    for (const char* label : {"R: ", "G: ", "B: ", "R-śr: ", "G-śr: ", "B-śr: ", "Jas: "})
        QTest::newRow(label) << QString::fromUtf8(label);
}

void TestReadoutFont::everyReadoutLineFitsItsBox()
{
    QFETCH(QString, label);
    Bitmap bitmap(PixelFormat::Rgb32);
    bitmap.SetSize(120, 30);
    CanvasCache cache{DefaultFont()};
    Canvas canvas(bitmap, cache);
    for (int value = 0; value <= 255; ++value) {
        const QString text = label + QString::number(value);
        const int width = DrawnWidth(canvas, text);
        QVERIFY2(width <= kReadoutTextRoom,
                 qPrintable(QStringLiteral("\"%1\" is %2 pixels wide").arg(text).arg(width)));
        QVERIFY2(HasInk(bitmap), qPrintable(text));
    }
}

QTEST_MAIN(TestReadoutFont)
#include "tst_readout_font.moc"
