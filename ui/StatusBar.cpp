/*
 * A status bar of fixed height with one sunken label per given width, addressed by index from 0 in
 * that order.
 */
#include "ui/StatusBar.h"

#include <QLabel>

namespace vireska {

StatusBar::StatusBar(QWidget* parent, int height, const std::vector<int>& panelWidths)
    : QStatusBar(parent)
{
    setFixedHeight(height);
    setSizeGripEnabled(true);
    for (int w : panelWidths) {
        auto* label = new QLabel(this);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setFixedWidth(w);
        label->setContentsMargins(2, 0, 2, 0);
        addWidget(label);
        panels_.push_back(label);
    }
}

QString StatusBar::PanelText(int i) const
{
    // A negative index turns huge in the cast, so at() throws std::out_of_range for it too.
    return panels_.at(std::size_t(i))->text();
}

void StatusBar::SetPanelText(int i, const QString& text)
{
    panels_.at(std::size_t(i))->setText(text);
}

} // namespace vireska
