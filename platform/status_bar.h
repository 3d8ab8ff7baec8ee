#pragma once

#include <QStatusBar>
#include <QString>
#include <QVector>

class QLabel;

namespace ruleweave {

// A status bar of fixed-width text panels, numbered from 0.
class StatusBar : public QStatusBar {
    Q_OBJECT

public:
    StatusBar(const QVector<int>& panelWidths, QWidget* parent = nullptr);

    QString panelText(int panel) const;
    void setPanelText(int panel, const QString& text);

private:
    QVector<QLabel*> m_panels;
};

}  // namespace ruleweave
