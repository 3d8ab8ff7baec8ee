#include "selection_mime_data.h"

#include "platform/preformatted_html.h"
#include "platform/table_html.h"

namespace ruleweave {

namespace {
const QString kHtml = QStringLiteral("text/html");
}

SelectionMimeData::SelectionMimeData(const QString& text, const QFont& font,
                                     qsizetype largestForTables)
    : m_font(font), m_largestForTables(largestForTables) {
    setText(text);
}

QStringList SelectionMimeData::formats() const {
    QStringList formats = QMimeData::formats();
    if (!formats.contains(kHtml)) {
        formats.append(kHtml);
    }
    return formats;
}

bool SelectionMimeData::hasFormat(const QString& mimeType) const {
    return mimeType == kHtml || QMimeData::hasFormat(mimeType);
}

QVariant SelectionMimeData::retrieveData(const QString& mimeType, QMetaType type) const {
    if (mimeType != kHtml) {
        return QMimeData::retrieveData(mimeType, type);
    }
    if (!m_htmlMade) {
        const QString plain = text();
        if (plain.size() <= m_largestForTables) {
            m_html = tablesHtml(plain, m_font);
        }
        if (m_html.isEmpty()) {
            m_html = preformattedHtml(plain, m_font);
        }
        m_htmlMade = true;
    }
    return m_html;
}

}  // namespace ruleweave
