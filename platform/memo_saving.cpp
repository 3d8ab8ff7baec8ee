#include "memo_saving.h"

#include <QElapsedTimer>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <string>

#include "core/cp932.h"
#include "platform/application.h"

namespace ruleweave {

namespace {

// Bytes gathered before they go to the file at once.
constexpr std::size_t kWriteSize = 1024 * 1024;
// The longest the window goes without handling its events.
constexpr int kEventIntervalMs = 20;

// A block's text as the plain text holds it: a soft line break is a line
// break, a no-break space a space.
QString plainLine(const QTextBlock& block, long& breaks) {
    QString line = block.text();
    for (QChar& character : line) {
        switch (character.unicode()) {
            case QChar::Nbsp:
                character = QLatin1Char(' ');
                break;
            case QChar::LineSeparator:
            case QChar::ParagraphSeparator:
            case 0xFDD0:  // the start and end of a frame, never in a text area's text
            case 0xFDD1:
                character = QLatin1Char('\n');
                ++breaks;
                break;
            default:
                break;
        }
    }
    if (breaks > 0) {
        line.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    }
    return line;
}

}  // namespace

MemoSaving::MemoSaving(const QTextDocument& document, LossQuestion askLoss)
    : m_document(document), m_askLoss(std::move(askLoss)) {}

bool MemoSaving::operator()(ContentSink& sink) const {
    std::string out;
    out.reserve(kWriteSize * 2);
    bool asked = false;
    long line = 1;  // of the block's first character
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    for (QTextBlock block = m_document.begin(); block.isValid(); block = block.next()) {
        long breaks = 0;
        QString text = plainLine(block, breaks);
        if (block.next().isValid()) {
            text += QLatin1String("\r\n");
        }
        const QByteArray utf8 = text.toUtf8();
        const std::size_t used = out.size();
        out.resize(used + static_cast<std::size_t>(utf8.size()));
        Cp932Replacements replaced;
        const std::size_t size = utf8ToCp932InPlace(
            std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())),
            out.data() + used, &replaced);
        out.resize(used + size);
        if (replaced.count > 0 && !asked) {
            asked = true;
            const auto start = out.begin() + static_cast<std::ptrdiff_t>(used);
            const long at =
                line +
                std::count(start, start + static_cast<std::ptrdiff_t>(replaced.firstAt), '\n');
            const char32_t character = replaced.first;
            if (!m_askLoss(at, QString::fromUcs4(&character, 1))) {
                return false;
            }
        }
        line += breaks + 1;
        if (out.size() >= kWriteSize) {
            if (!sink.write(out)) {
                return false;
            }
            out.clear();
        }
        if (sinceEvents.elapsed() >= kEventIntervalMs) {
            Application::ProcessMessages();
            sinceEvents.restart();
        }
    }
    return out.empty() || sink.write(out);
}

}  // namespace ruleweave
