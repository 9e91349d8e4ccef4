/*
 * Sorts the exception in flight by type to choose the text of a critical message box.
 */
#include "ui/ErrorGuard.h"

#include "ui/MessageBox.h"

#include <QCoreApplication>
#include <QString>

#include <exception>
#include <new>

namespace vireska {

void ReportCurrentException(QWidget* owner)
{
    QString text;
    try {
        // Rethrows the exception being handled; with none, the program would terminate.
        throw;
    } catch (const std::bad_alloc&) {
        text = QStringLiteral("Out of memory");
    } catch (const std::exception& e) {
        text = QString::fromUtf8(e.what());
    } catch (...) {
        text = QStringLiteral("Unknown error");
    }
    ShowMessage(owner, QMessageBox::Critical, QCoreApplication::applicationName(), text);
}

} // namespace vireska
