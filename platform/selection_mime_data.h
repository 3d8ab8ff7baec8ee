#pragma once

#include <QFont>
#include <QMimeData>
#include <QString>
#include <QStringList>

#include <optional>

#include "platform/spilled_text.h"

namespace ruleweave {

// What a selection of the text area offers when it leaves: its plain text,
// and HTML made from it only when a program asks for the HTML (a large
// table's HTML is many times its text, and most pastes never want it).
// The HTML holds each whole table of the text as an HTML table where it
// holds one, otherwise the whole text preformatted; so does a text longer
// than `largestForTables` characters, whose tables' HTML (ten times the text
// and more) would take memory by the gigabyte.
class SelectionMimeData final : public QMimeData {
    Q_OBJECT

public:
    static constexpr qsizetype kLargestForTables = 8 * 1024 * 1024;
    static constexpr qsizetype kLargestKept = 1024 * 1024;

    SelectionMimeData(const QString& text, const QFont& font,
                      qsizetype largestForTables = kLargestForTables,
                      qsizetype largestKept = kLargestKept);

    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    const QFont m_font;
    std::optional<SpilledText> m_spilled;
    const qsizetype m_largestForTables;
    mutable QString m_html;
    mutable bool m_htmlMade = false;
};

}  // namespace ruleweave
