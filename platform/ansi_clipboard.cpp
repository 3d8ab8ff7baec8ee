#include "ansi_clipboard.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

#include <algorithm>

#include "platform/x11_selection.h"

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
std::optional<std::string> AnsiClipboard::textBlock() {
    m_transferFailed = false;
    QClipboard* const clipboard = QGuiApplication::clipboard();
    // The program's own clipboard is answered by its own event loop, which
    // waits meanwhile: Qt hands it over without a transfer.
    if (QGuiApplication::platformName() == QLatin1String("xcb") && !clipboard->ownsClipboard()) {
        SelectionText selection = readClipboardSelection({}, m_unanswered);
        switch (selection.outcome) {
            case SelectionText::Outcome::Text:
                return std::move(selection.bytes);
            case SelectionText::Outcome::NoText:
                return std::nullopt;
            case SelectionText::Outcome::Failed:
                m_transferFailed = true;
                return std::nullopt;
            case SelectionText::Outcome::NoDisplay:
                break;
        }
    }
    const QMimeData* data = clipboard->mimeData();
    if (data == nullptr || !offersPlainText(*data) || holdsFiles(*data)) {
        return std::nullopt;
    }
    // The bytes as offered, for the loader's encoding rule; text in a stated
    // character set comes as Qt decodes it, in UTF-8.
    const QString plainText = QStringLiteral("text/plain");
    QElapsedTimer asking;
    asking.start();
    const std::string text = data->hasFormat(plainText) ? data->data(plainText).toStdString()
                                                        : data->text().toStdString();
    if (text.empty() && asking.elapsed() >= m_unanswered.count()) {
        m_transferFailed = true;
        return std::nullopt;
    }
    return text;
}

}  // namespace ruleweave
