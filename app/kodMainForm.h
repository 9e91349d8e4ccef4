#pragma once

#include "Bitmap.h"
#include "FileDrop.h"
#include "OpenPictureDialog.h"
#include "SampleList.h"
#include "ShiftState.h"
#include "ViewState.h"

#include <QMainWindow>

#include <memory>
#include <string>

class QAction;
class QMenu;
class QMenuBar;

namespace vireska {

class ImageComponent;
class StatusBar;

// The main window: its components, one handler per event, and all of the
// program's state for the whole run.
class TMainForm : public QMainWindow, public DropFilesTarget {
public:
    TMainForm();

    // Components.
    ImageComponent* Paint = nullptr;
    ImageComponent* Wykres = nullptr;
    StatusBar* Status = nullptr;
    OpenPictureDialog Open;
    QMenuBar* MainMenu1 = nullptr;
    QMenu* Obraz1 = nullptr;
    QAction* Otwrz1 = nullptr;
    QAction* Pomoc1 = nullptr;

    // State. SourceBitmap does not exist until the first load.
    std::unique_ptr<Bitmap> SourceBitmap;
    ViewState View;
    SampleList Samples;
    int ChartCursorX = 0;

    // Handlers.
    void FormCreate();
    void Otwrz1Click();
    void Pomoc1Click();
    void PaintMouseDown(MouseButton button, ShiftState shift, int x, int y);
    void PaintMouseMove(ShiftState shift, int x, int y);
    void WykresMouseMove(ShiftState shift, int x, int y);
    void WMDropFiles(const DropFiles& drop) override;

    static QString HelpText();

private:
    void DrawChart();
    void LoadPicture(const std::string& fileName);
};

} // namespace vireska
