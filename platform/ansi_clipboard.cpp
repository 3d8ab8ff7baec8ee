#include "ansi_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

#include <algorithm>

#include "core/cp932.h"

namespace ruleweave {

namespace {

bool offersPlainText(const QMimeData& data) {
    const QStringList formats = data.formats();
    return std::any_of(formats.cbegin(), formats.cend(), [](const QString& format) {
        return format == QLatin1String("text/plain") ||
               format.startsWith(QLatin1String("text/plain;"));
    });
}

// Files copied in a file manager, which often adds their names or URLs as text.
bool holdsFiles(const QMimeData& data) {
    if (data.hasFormat(QStringLiteral("x-special/gnome-copied-files"))) {
        return true;
    }
    const QList<QUrl> urls = data.urls();
    return !urls.isEmpty() && std::all_of(urls.cbegin(), urls.cend(),
                                          [](const QUrl& url) { return url.isLocalFile(); });
}

}  // namespace

// Only plain text counts, as ANSI text on Windows: Qt would also hand out a
// URL list as text, and files are no text even where their names come along.
std::optional<std::string> AnsiClipboard::ansiTextBlock() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (data == nullptr || !offersPlainText(*data) || holdsFiles(*data)) {
        return std::nullopt;
    }
    std::string block = utf8ToCp932(data->text().toStdString()).bytes;
    block.push_back('\0');
    return block;
}

}  // namespace ruleweave
