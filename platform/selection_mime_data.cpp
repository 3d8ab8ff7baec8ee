/*
 * Offers selected text as plain text and as HTML, keeping memory low for large selections. The
 * constructor either hands the text to QMimeData or spills it to a file; from then on m_spilled
 * decides where plain text comes from. HTML is built on the first request for it, out of that same
 * plain text, and kept for later requests.
 */
#include "selection_mime_data.h"

#include <algorithm>

#include "platform/preformatted_html.h"
#include "platform/table_html.h"

namespace ruleweave {

namespace {
const QString kHtml = QStringLiteral("text/html");
const QString kPlain = QStringLiteral("text/plain");

// The text written as UTF-8 a stretch at a time, each stretch ending on a
// whole character: no second copy of the whole text.
bool spill(const QString& text, SpilledText& file) {
    constexpr qsizetype kStretch = 1024 * 1024;
    for (qsizetype start = 0; start < text.size();) {
        qsizetype end = std::min(text.size(), start + kStretch);
        // A cut between the halves of a surrogate pair would convert each half alone and lose the
        // character. With a high surrogate at index 1048575, the end moves from 1048576 to
        // 1048577, still within the text.
        if (end < text.size() && text.at(end - 1).isHighSurrogate()) {
            ++end;
        }
        if (!file.append(QStringView(text).sliced(start, end - start).toUtf8())) {
            return false;
        }
        start = end;
    }
    return true;
}

}  // namespace

SelectionMimeData::SelectionMimeData(const QString& text, const QFont& font,
                                     qsizetype largestForTables, qsizetype largestKept)
    : m_font(font), m_largestForTables(largestForTables) {
    if (text.size() >= largestKept) {
        m_spilled = SpilledText::create();
        // A file that cannot be created or fully written is given up, and the text stays in memory
        // instead.
        if (m_spilled && !spill(text, *m_spilled)) {
            m_spilled.reset();
        }
    }
    if (!m_spilled) {
        setText(text);
    }
}

QStringList SelectionMimeData::formats() const {
    QStringList formats = QMimeData::formats();
    // The base class was never given spilled text, so it does not list the plain format itself.
    if (m_spilled) {
        formats.prepend(kPlain);
    }
    if (!formats.contains(kHtml)) {
        formats.append(kHtml);
    }
    return formats;
}

bool SelectionMimeData::hasFormat(const QString& mimeType) const {
    return mimeType == kHtml || (m_spilled && mimeType == kPlain) || QMimeData::hasFormat(mimeType);
}

QVariant SelectionMimeData::retrieveData(const QString& mimeType, QMetaType type) const {
    if (m_spilled && mimeType == kPlain) {
        // A file that cannot be read back (an I/O error) offers no text.
        std::optional<QString> text = m_spilled->read();
        return text ? QVariant(*std::move(text)) : QVariant();
    }
    if (mimeType != kHtml) {
        return QMimeData::retrieveData(mimeType, type);
    }
    if (!m_htmlMade) {
        // text() comes back into this method for the plain format, so spilled text is read from
        // its file here.
        const QString plain = text();
        if (plain.size() <= m_largestForTables) {
            m_html = tablesHtml(plain, m_font);
        }
        // Empty means that no table was found or that the text was over the limit and never
        // searched.
        if (m_html.isEmpty()) {
            m_html = preformattedHtml(plain, m_font);
        }
        m_htmlMade = true;
    }
    return m_html;
}

}  // namespace ruleweave
