#pragma once

#include <QStatusBar>

#include <vector>

class QLabel;

namespace vireska {

// A status bar of fixed-width panels, each drawn as a sunken panel, with a
// size grip at its right end.
class StatusBar : public QStatusBar {
public:
    StatusBar(QWidget* parent, int height, const std::vector<int>& panelWidths);

    int PanelCount() const { return int(panels_.size()); }
    QString PanelText(int i) const;
    void SetPanelText(int i, const QString& text);
    const QLabel* Panel(int i) const { return panels_.at(std::size_t(i)); }

private:
    std::vector<QLabel*> panels_;
};

} // namespace vireska
