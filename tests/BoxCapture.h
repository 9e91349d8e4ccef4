/*
 * Records the message boxes a test provokes: the constructor installs a hook that appends to
 * `boxes` in call order, and the destructor replaces it with an empty one.
 */
#pragma once

// Captures every message box instead of showing it, for as long as it lives.
#include "ui/MessageBox.h"

#include <QString>
#include <QStringList>

#include <vector>

class QWidget;

struct CapturedBox {
    QWidget* owner = nullptr;
    QString text;
    QString caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

class BoxCapture {
public:
    BoxCapture()
    {
        vireska::SetMessageHook([this](QWidget* owner, QMessageBox::Icon icon,
                                       const QString& caption, const QString& text) {
            boxes.push_back({owner, text, caption, icon});
        });
    }
    ~BoxCapture() { vireska::SetMessageHook({}); }
    // The hook holds `this`: a copy would not receive boxes, and its destructor would clear the
    // original's hook.
    BoxCapture(const BoxCapture&) = delete;
    BoxCapture& operator=(const BoxCapture&) = delete;

    QStringList Texts() const
    {
        QStringList out;
        for (const CapturedBox& b : boxes)
            out << b.text;
        return out;
    }

    std::vector<CapturedBox> boxes;
};
