#pragma once

// Captures every message box instead of showing it, for as long as it lives.
#include "MessageBox.h"

#include <QString>
#include <QStringList>

#include <vector>

class QWidget;

struct CapturedBox {
    QWidget* owner = nullptr;
    QString text;
    QString caption;
    unsigned flags = 0;
};

class BoxCapture {
public:
    BoxCapture()
    {
        vireska::SetMessageBoxHook(
            [this](QWidget* owner, const QString& text, const QString& caption, unsigned flags) {
                boxes.push_back({owner, text, caption, flags});
                return vireska::IDOK;
            });
    }
    ~BoxCapture() { vireska::SetMessageBoxHook({}); }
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
