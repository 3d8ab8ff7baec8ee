#include "file_drop.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include "platform/file_names.h"

namespace ruleweave {

FileDrop::FileDrop(QWidget* window, Ready ready, Handler handler)
    : QObject(window), m_window(window), m_ready(std::move(ready)), m_handler(std::move(handler)) {
    m_window->setAcceptDrops(true);
    // Drag events go to the innermost widget that takes drops, the browser's
    // own widgets included: the application sees them all first.
    qApp->installEventFilter(this);
}

QStringList FileDrop::localFiles(const QMimeData* data) {
    QStringList paths;
    if (data == nullptr || !data->hasUrls()) {
        return paths;
    }
    for (const QUrl& url : data->urls()) {
        // The path's own bytes: a name that is not UTF-8 comes percent-encoded.
        if (url.isLocalFile()) {
            paths.append(decodeFileName(
                QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1())));
        }
    }
    return paths;
}

bool FileDrop::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) {
        return false;
    }
    const auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || widget->window() != m_window) {
        return false;
    }
    auto* drop = static_cast<QDropEvent*>(event);
    const QStringList paths = localFiles(drop->mimeData());
    if (paths.isEmpty()) {
        return false;
    }
    // Only a copy: a move would let the file manager delete the file.
    if (!m_ready() || !(drop->possibleActions() & Qt::CopyAction)) {
        drop->ignore();
        return true;
    }
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    if (type == QEvent::Drop) {
        QMetaObject::invokeMethod(
            this,
            [this, paths] {
                if (m_ready()) {
                    m_handler(paths);
                }
            },
            Qt::QueuedConnection);
    }
    return true;
}

}  // namespace ruleweave
