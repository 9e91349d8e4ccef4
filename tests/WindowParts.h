/*
 * Looks the objects up with findChild on every call, caching nothing. The search covers all
 * descendants and needs both name and type to match, so a renamed object gives null at run time,
 * not a compile error. The pointers stay owned by the window's object tree.
 */
#pragma once

// The main window's widgets, found as anyone outside the window finds them:
// by their object names.
#include "app/MainWindow.h"
#include "ui/BitmapWidget.h"
#include "ui/StatusBar.h"

#include <QAction>
#include <QMenu>

inline vireska::BitmapWidget* PictureWidgetOf(const vireska::MainWindow& window)
{
    return window.findChild<vireska::BitmapWidget*>(QStringLiteral("PictureWidget"));
}

// Same type as the picture's widget, so the name alone tells them apart.
inline vireska::BitmapWidget* ChartWidgetOf(const vireska::MainWindow& window)
{
    return window.findChild<vireska::BitmapWidget*>(QStringLiteral("ChartWidget"));
}

inline vireska::StatusBar* StatusOf(const vireska::MainWindow& window)
{
    return window.findChild<vireska::StatusBar*>(QStringLiteral("Status"));
}

inline QMenu* PictureMenuOf(const vireska::MainWindow& window)
{
    return window.findChild<QMenu*>(QStringLiteral("PictureMenu"));
}

inline QAction* OpenActionOf(const vireska::MainWindow& window)
{
    return window.findChild<QAction*>(QStringLiteral("OpenAction"));
}

inline QAction* HelpActionOf(const vireska::MainWindow& window)
{
    return window.findChild<QAction*>(QStringLiteral("HelpAction"));
}
