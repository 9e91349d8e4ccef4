// 20 000 random mouse events on the real main window, through the window
// system layer, with loads of good and damaged files between them. Checked as
// it goes: no handler fails, the samples only grow, every press adds exactly
// the samples it should, and the view always shows the picture at its offset.
// VIRESKA_MONKEY_SEED picks another run; a failure names its seed.
#include "app/MainWindow.h"
#include "tests/BoxCapture.h"
#include "tests/FileDrops.h"
#include "tests/TestData.h"
#include "tests/WindowParts.h"
#include "ui/BitmapWidget.h"
#include "view/PictureView.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>

#include <random>

using namespace vireska;

namespace {

// Whether view position (x, y) lies on the picture at the view's offset.
bool InsidePicture(const Bitmap* picture, const ViewState& view, int x, int y)
{
    if (!picture)
        return false;
    const QPoint at = QPoint(x, y) - view.ViewOffset;
    return at.x() >= 0 && at.x() < picture->Width() && at.y() >= 0 && at.y() < picture->Height();
}

constexpr Color kBackground{80, 80, 115};
constexpr int kEvents = 20000;

// A 400 x 350 picture, larger than the view, every pixel its own colour.
QString WherePicture(const QTemporaryDir& dir)
{
    QImage image(400, 350, QImage::Format_RGB888);
    for (int y = 0; y < 350; ++y)
        for (int x = 0; x < 400; ++x)
            image.setPixel(x, y, qRgb(x & 255, y & 255, (3 * x + 5 * y) & 255));
    const QString path = dir.filePath(QStringLiteral("where.bmp"));
    return image.save(path, "BMP") ? path : QString();
}

struct Monkey {
    MainWindow& window;
    std::mt19937 random;
    QString seed;
    Qt::MouseButtons held;
    QWidget* grabber = nullptr;
    QPoint at;
    bool lineMayShow = false; // the view may still show a line gesture's line

    QString Where(int event) const
    {
        return QStringLiteral("seed %1, event %2").arg(seed).arg(event);
    }

    int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); }

    QPoint InWidget(const QWidget* w) const { return at - w->mapTo(&window, QPoint(0, 0)); }

    QWidget* Under() const
    {
        for (QWidget* w : {static_cast<QWidget*>(PictureWidgetOf(window)),
                           static_cast<QWidget*>(ChartWidgetOf(window))})
            if (w->rect().contains(InWidget(w)))
                return w;
        return &window;
    }

    // The menu bar opens menus and the help box: not what this is about.
    bool OnMenu() const { return window.menuBar()->geometry().contains(at); }

    void Send(QEvent::Type type, Qt::MouseButton button)
    {
        QWindow* handle = window.windowHandle();
        const QPointF local(at);
        qt_handleMouseEvent(handle, local, handle->mapToGlobal(local), held, button, type, {},
                            ++QTest::lastMouseTimestamp);
        QCoreApplication::processEvents();
    }

    // The samples a press of `button` adds where the mouse is now.
    qint64 ExpectedFromPress(Qt::MouseButton button) const
    {
        QWidget* target = held ? grabber : Under();
        if (target != PictureWidgetOf(window))
            return 0;
        const Qt::MouseButtons buttons = held | button;
        const QPoint p = InWidget(PictureWidgetOf(window));
        const ViewState& v = window.View();
        if (!InsidePicture(window.SourceBitmap.get(), v, p.x(), p.y()))
            return 0;
        qint64 n = buttons & Qt::LeftButton ? 1 : 0;
        if ((buttons & Qt::MiddleButton) && v.LinePending()) {
            const QPoint a = v.LineStart, b = p - v.ViewOffset;
            if (a.x() == b.x())
                n += std::max(0, b.y() - a.y() + 1);
            else if (a.y() == b.y())
                n += std::max(0, b.x() - a.x() + 1);
        }
        return n;
    }

    void Move(QPoint to)
    {
        at = to;
        // A handled move over the picture redraws the view, with the
        // pending line if there is one.
        if ((held ? grabber : Under()) == PictureWidgetOf(window)) {
            const QPoint p = InWidget(PictureWidgetOf(window));
            if (InsidePicture(window.SourceBitmap.get(), window.View(), p.x(), p.y()))
                lineMayShow = window.View().LinePending();
        }
        Send(QEvent::MouseMove, Qt::NoButton);
    }

    void Press(Qt::MouseButton button)
    {
        if (!held)
            grabber = Under();
        held |= button;
        Send(QEvent::MouseButtonPress, button);
    }

    void Release(Qt::MouseButton button)
    {
        held &= ~Qt::MouseButtons(button);
        Send(QEvent::MouseButtonRelease, button);
        if (!held)
            grabber = nullptr;
    }

    void ReleaseAll()
    {
        for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
            if (held & b)
                Release(b);
    }

    // Whether the view shows the picture at its offset, on the background,
    // at `count` random pixels outside the read-out box.
    bool ViewShowsThePicture(int count)
    {
        const Bitmap* picture = window.SourceBitmap.get();
        Bitmap& view = PictureWidgetOf(window)->Shown();
        if (!picture || picture->Empty() || view.StoredWidth() == 0 || view.StoredHeight() == 0)
            return true;
        const QPoint offset = window.View().ViewOffset;
        for (int i = 0; i < count; ++i) {
            const int x = Uniform(0, view.StoredWidth() - 1),
                      y = Uniform(0, view.StoredHeight() - 1);
            if (x >= 330 - 60 && y < 110)
                continue;
            const int px = x - offset.x(), py = y - offset.y();
            const bool on = px >= 0 && py >= 0 && px < picture->Width() && py < picture->Height();
            if (!(view.Pixel(x, y) == (on ? picture->Pixel(px, py) : kBackground)))
                return false;
        }
        return true;
    }
};

} // namespace

class TestGuiMonkey : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void randomEventsKeepTheInvariants();
};

void TestGuiMonkey::randomEventsKeepTheInvariants()
{
    QTemporaryDir dir;
    const QString where = WherePicture(dir);
    QVERIFY(!where.isEmpty());
    const QStringList good{where, TestData(QStringLiteral("jpeg/testorig.jpg")),
                           TestData(QStringLiteral("bmpsuite/g/rgb24.bmp"))};
    const QStringList damaged{TestData(QStringLiteral("bmpsuite/b/shortfile.bmp")),
                              TestData(QStringLiteral("jpeg/testorig12.jpg")),
                              QStringLiteral("/nonexistent/x.jpg")};

    BoxCapture boxes;
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QString seed = qEnvironmentVariable("VIRESKA_MONKEY_SEED", QStringLiteral("20261216"));
    Monkey m{window, std::mt19937(seed.toUInt()), seed, {}, nullptr, {}, false};
    QVERIFY(Drop(&window, UriList({where})));

    const Qt::MouseButton buttons[] = {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton};
    for (int event = 0; event < kEvents; ++event) {
        const qint64 samplesBefore = window.Samples.Count();
        const Color lastBefore = samplesBefore ? window.Samples[samplesBefore - 1] : Color{};
        const std::size_t boxesBefore = boxes.boxes.size();
        qint64 expectedNew = 0;
        const int what = m.Uniform(0, 99);
        if (event % 400 == 399) {
            // A load, as a drop: nobody drops with a button held.
            m.ReleaseAll();
            const bool bad = m.Uniform(0, 2) == 0;
            const QString file = bad ? damaged[m.Uniform(0, 2)] : good[m.Uniform(0, 2)];
            QVERIFY(Drop(&window, UriList({file})));
            QVERIFY2(boxes.boxes.size() == boxesBefore + (bad ? 1 : 0), qPrintable(m.Where(event)));
            m.lineMayShow = false;
            continue;
        }
        if (what < 55) { // a move, mostly over the two images, sometimes far off
            const QPoint view = PictureWidgetOf(window)->mapTo(&window, QPoint(0, 0));
            m.Move(what < 30   ? view + QPoint(m.Uniform(0, 329), m.Uniform(0, 299))
                   : what < 50 ? QPoint(m.Uniform(-10, 680), m.Uniform(-5, 330))
                               : QPoint(m.Uniform(-400, 1200), m.Uniform(-300, 800)));
        } else if (what < 80) { // a press of a button not held
            const Qt::MouseButton b = buttons[m.Uniform(0, 2)];
            if ((m.held & b) || (!m.held && m.OnMenu()))
                continue;
            if (b == Qt::MiddleButton && window.View().LinePending() && m.Uniform(0, 1)) {
                // Often in line with the gesture's first end, so that segments are taken.
                const QPoint end = PictureWidgetOf(window)->mapTo(
                    &window, window.View().LineStart + window.View().ViewOffset);
                m.Move(m.Uniform(0, 1) ? QPoint(end.x(), m.at.y()) : QPoint(m.at.x(), end.y()));
            }
            expectedNew = m.ExpectedFromPress(b);
            m.Press(b);
        } else if (what < 95) { // a release
            const Qt::MouseButton b = buttons[m.Uniform(0, 2)];
            if (m.held & b)
                m.Release(b);
        } else { // a double click where the mouse is, with nothing else held
            m.ReleaseAll();
            if (m.OnMenu())
                continue;
            const Qt::MouseButton b = buttons[m.Uniform(0, 2)];
            const qint64 first = m.ExpectedFromPress(b);
            m.Press(b);
            m.Release(b);
            QVERIFY2(window.Samples.Count() - samplesBefore == first, qPrintable(m.Where(event)));
            const qint64 second = m.ExpectedFromPress(b); // Qt makes this press a double click
            m.Press(b);
            m.Release(b);
            expectedNew = first + second;
        }
        QVERIFY2(boxes.boxes.size() == boxesBefore,
                 qPrintable(m.Where(event) + QStringLiteral(": ") +
                            boxes.Texts().join(QLatin1Char(' '))));
        QVERIFY2(window.Samples.Count() - samplesBefore == expectedNew,
                 qPrintable(m.Where(event) + QStringLiteral(": %1 new samples, not %2")
                                                 .arg(window.Samples.Count() - samplesBefore)
                                                 .arg(expectedNew)));
        if (samplesBefore)
            QVERIFY2(window.Samples[samplesBefore - 1] == lastBefore, qPrintable(m.Where(event)));
        if (!m.lineMayShow)
            QVERIFY2(m.ViewShowsThePicture(event % 1000 == 0 ? 100000 : 50),
                     qPrintable(m.Where(event)));
    }
    m.ReleaseAll();
    qInfo("seed %s: %lld samples taken", qPrintable(seed), qint64(window.Samples.Count()));
    QVERIFY(window.Samples.Count() > 100);
}

QTEST_MAIN(TestGuiMonkey)
#include "tst_gui_monkey.moc"
