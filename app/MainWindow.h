#pragma once

#include "Bitmap.h"
#include "OpenPictureDialog.h"
#include "SampleList.h"
#include "ViewState.h"

#include <QMainWindow>

#include <memory>
#include <string>

class QAction;
class QMenu;

namespace vireska {

class BitmapWidget;
class StatusBar;

// The main window: its widgets, one handler per event, and all of the
// program's state for the whole run.
class MainWindow : public QMainWindow {
public:
    MainWindow();

    // Widgets.
    BitmapWidget* PictureWidget = nullptr;
    BitmapWidget* ChartWidget = nullptr;
    StatusBar* Status = nullptr;
    OpenPictureDialog OpenDialog;
    QMenu* PictureMenu = nullptr;
    QAction* OpenAction = nullptr;
    QAction* HelpAction = nullptr;

    // State. SourceBitmap does not exist until the first load.
    std::unique_ptr<Bitmap> SourceBitmap;
    ViewState View;
    SampleList Samples;
    int ChartCursorX = 0;

    // Handlers.
    void OpenPicture();
    void ShowHelp();
    void OpenDroppedFile(const std::string& fileName);
    void PictureMousePressed(Qt::MouseButtons buttons, int x, int y);
    void PictureMouseMoved(Qt::MouseButtons buttons, int x, int y);
    void ChartMouseMoved(int x);

    static QString HelpText();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void DrawChart();
    void LoadPicture(const std::string& fileName);
};

} // namespace vireska
