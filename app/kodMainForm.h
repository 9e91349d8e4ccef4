#pragma once

#include "FileDrop.h"
#include "OpenPictureDialog.h"
#include "SampleList.h"
#include "ShiftState.h"

#include <QMainWindow>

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

    // State.
    SampleList Samples;
    int ChartCursorX = 0;

    // Handlers.
    void FormCreate();
    void Pomoc1Click();
    void WykresMouseMove(ShiftState shift, int x, int y);
    void WMDropFiles(const DropFiles& drop) override;

    static QString HelpText();

private:
    void DrawChart();
};

} // namespace vireska
