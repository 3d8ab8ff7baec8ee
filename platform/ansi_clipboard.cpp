#include "ansi_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "core/cp932.h"

namespace ruleweave {

std::optional<std::string> AnsiClipboard::ansiTextBlock() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (data == nullptr || !data->hasText()) {
        return std::nullopt;
    }
    std::string block = utf8ToCp932(data->text().toStdString()).bytes;
    block.push_back('\0');
    return block;
}

}  // namespace ruleweave
