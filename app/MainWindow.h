#pragma once

#include "chart/SampleList.h"
#include "picture/Bitmap.h"
#include "view/ViewState.h"

#include <QMainWindow>
#include <QString>

#include <memory>
#include <string>

class QAction;
class QMenu;

namespace vireska {

class BitmapWidget;
class ChartView;
class PictureView;
class StatusBar;

// The main window: its widgets, one handler per event, and all of the
// program's state for the whole run. Its widgets carry object names
// (PictureWidget, ChartWidget, Status, PictureMenu, OpenAction, HelpAction)
// for whoever looks at the window from outside.
class MainWindow : public QMainWindow {
public:
    MainWindow();
    ~MainWindow() override;

    // State. SourceBitmap does not exist until the first load.
    std::unique_ptr<Bitmap> SourceBitmap;
    SampleList Samples;

    // The chart view's cursor: the column the mouse was last at.
    int ChartCursorX() const;
    // The picture view's ViewOffset, LastMousePos, LineStart and LineEnd.
    const ViewState& View() const;

    // What a successful load does with its picture: it becomes SourceBitmap,
    // the view state starts afresh and the view shows it from its top-left
    // corner.
    void SetPicture(std::unique_ptr<Bitmap> picture);

    static QString HelpText();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Handlers.
    void OpenPicture();
    void ShowHelp();
    void OpenDroppedFile(const std::string& fileName);
    void PictureMousePressed(Qt::MouseButtons buttons, int x, int y);
    void PictureMouseMoved(Qt::MouseButtons buttons, int x, int y);
    void ChartMouseMoved(int x);

    void DrawChart();
    void LoadPicture(const std::string& fileName);
    // The offset the picture view shows, in the status panels.
    void ShowOffset(QPoint offset);

    BitmapWidget* pictureWidget_ = nullptr;
    BitmapWidget* chartWidget_ = nullptr;
    StatusBar* status_ = nullptr;
    QMenu* pictureMenu_ = nullptr;
    QAction* openAction_ = nullptr;
    QAction* helpAction_ = nullptr;
    std::unique_ptr<PictureView> pictureView_;
    std::unique_ptr<ChartView> chartView_;
    QString dialogFile_; // the file last chosen in the open dialog, where it starts again
};

} // namespace vireska
