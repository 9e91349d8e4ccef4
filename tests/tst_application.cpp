// The application object's last line of defence: an exception escaping any
// event handler is reported and the event loop goes on.
#include "picture/PictureError.h"
#include "tests/BoxCapture.h"
#include "ui/Application.h"

#include <QEvent>
#include <QTest>
#include <QWidget>

using namespace vireska;

namespace {

// Throws on QEvent::User and handles other events as a plain QWidget, so one widget shows both the
// failing and the ordinary delivery.
class Throwing : public QWidget {
protected:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User)
            throw PictureError("Bitmap image is not valid");
        return QWidget::event(e);
    }
};

} // namespace

class TestApplication : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void escapingExceptionIsReportedAndEventsGoOn();
};

void TestApplication::escapingExceptionIsReportedAndEventsGoOn()
{
    BoxCapture capture;
    QWidget window;
    auto* child = new Throwing;
    child->setParent(&window);
    QEvent user(QEvent::User);
    // sendEvent runs the handler inside this call; a false result means that the exception was
    // stopped on the way and the event counts as unhandled.
    QVERIFY(!QCoreApplication::sendEvent(child, &user));
    QCOMPARE(capture.boxes.size(), std::size_t(1));
    QCOMPARE(capture.boxes[0].text, QStringLiteral("Bitmap image is not valid"));
    QCOMPARE(capture.boxes[0].icon, QMessageBox::Critical);
    // The owner is the top-level window, not the child that threw.
    QCOMPARE(capture.boxes[0].owner, &window);
    // Later events are delivered as usual.
    QEvent polish(QEvent::Polish);
    QCoreApplication::sendEvent(child, &polish);
    // A posted event belongs to Qt's queue, which deletes it after delivery, so it has to come
    // from the heap.
    QCoreApplication::postEvent(child, new QEvent(QEvent::User));
    QCoreApplication::processEvents();
    QCOMPARE(capture.boxes.size(), std::size_t(2));
}

int main(int argc, char** argv)
{
    // QTEST_MAIN would make Qt's own application class, so main is written out to run the test
    // under this one.
    Application app(argc, argv);
    TestApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application.moc"
