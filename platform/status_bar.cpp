/*
 * Lays out one sunken label per given width and keeps them in order, so a panel number is an index
 * into m_panels.
 */
#include "status_bar.h"

#include <QLabel>

namespace ruleweave {

StatusBar::StatusBar(const QVector<int>& panelWidths, QWidget* parent) : QStatusBar(parent) {
    setSizeGripEnabled(true);
    for (const int width : panelWidths) {
        auto* panel = new QLabel(this);
        panel->setFixedWidth(width);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        addWidget(panel);
        m_panels.append(panel);
    }
}

// `panel` must be at least 0 and below the number of widths given.
QString StatusBar::panelText(int panel) const {
    return m_panels.at(panel)->text();
}

void StatusBar::setPanelText(int panel, const QString& text) {
    m_panels.at(panel)->setText(text);
}

}  // namespace ruleweave
