#pragma once

#include <QObject>
#include <QStringList>

#include <functional>

class QMimeData;
class QWidget;

namespace ruleweave {

// Local files dropped anywhere on a window. The drop is taken before the
// window's widgets see it (the text area would insert the names as text, the
// browser would show the file), and the paths are handed on once the drop
// is over, so the program that dragged them is not kept waiting. Other drops,
// such as text dragged into the text area, go on to the widgets as usual.
class FileDrop : public QObject {
    Q_OBJECT

public:
    // Whether the window takes files now; asked on entering, on dropping and
    // again before the paths are handed on.
    using Ready = std::function<bool()>;
    using Handler = std::function<void(const QStringList& paths)>;

    FileDrop(QWidget* window, Ready ready, Handler handler);

    // The local files among the dropped data, in order.
    static QStringList localFiles(const QMimeData* data);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    Ready m_ready;
    Handler m_handler;
};

}  // namespace ruleweave
