#include "table_html.h"

#include <QFont>
#include <QStringList>

#include <vector>

#include "core/alignment.h"
#include "core/table_reader.h"
#include "platform/preformatted_html.h"

namespace ruleweave {

namespace {

// The widths of a table's frame and of its lines inside, in pixels.
struct Borders {
    int frame;
    int inner;
};

Borders bordersOf(int lineType) {
    switch (lineType) {
        case 1:
            return {2, 2};
        case 3:
            return {2, 1};
        default:  // light lines, ASCII and Markdown
            return {1, 1};
    }
}

QString border(const char* side, int width) {
    if (width == 0) {
        return QStringLiteral("border-%1: none; ").arg(QLatin1String(side));
    }
    return QStringLiteral("border-%1: %2px solid #000000; ").arg(QLatin1String(side)).arg(width);
}

bool isNumber(const std::string& cell) {
    if (cell.empty()) {
        return false;
    }
    for (std::size_t start = 0; start <= cell.size();) {
        const std::size_t end = std::min(cell.find('\n', start), cell.size());
        if (alignmentOf(std::string_view(cell).substr(start, end - start)) != Alignment::Right) {
            return false;
        }
        start = end + 1;
    }
    return true;
}

QString cellHtml(const std::string& cell) {
    QStringList lines = QString::fromStdString(cell).split(QLatin1Char('\n'));
    for (QString& line : lines) {
        line = line.toHtmlEscaped();
    }
    return lines.join(QLatin1String("<br>"));
}

QString tableHtml(const ReadTable& table, const QFont& font) {
    const Borders widths = bordersOf(table.lineType);
    QString html = QStringLiteral(
                       "<table cellspacing=\"0\" style=\"border-collapse: collapse; "
                       "font-family: %1; font-size: %2\">")
                       .arg(cssFontFamilies(font).toHtmlEscaped(), cssFontSize(font));
    const std::size_t records = table.records.size();
    for (std::size_t record = 0; record < records; ++record) {
        html += QLatin1String("<tr>");
        const auto& cells = table.records[record];
        for (std::size_t column = 0; column < cells.size(); ++column) {
            const bool ruleAbove = record == 0 || table.ruleBelow[record - 1];
            const bool ruleBelow = record + 1 == records || table.ruleBelow[record];
            QString style;
            style += border("top", record == 0 ? widths.frame : ruleAbove ? widths.inner : 0);
            style += border("bottom", record + 1 == records ? widths.frame
                                      : ruleBelow           ? widths.inner
                                                            : 0);
            style += border("left", column == 0 ? widths.frame : widths.inner);
            style += border("right", column + 1 == cells.size() ? widths.frame : widths.inner);
            style += isNumber(cells[column]) ? QLatin1String("text-align: right; ")
                                             : QLatin1String("text-align: left; ");
            style += QLatin1String("vertical-align: top; padding: 1px 4px; white-space: pre-wrap");
            html += QStringLiteral("<td style=\"%1\">%2</td>").arg(style, cellHtml(cells[column]));
        }
        html += QLatin1String("</tr>");
    }
    html += QLatin1String("</table>");
    return html;
}

// Where each line of `text` starts, and its end after the last.
std::vector<qsizetype> lineStarts(const QString& text) {
    std::vector<qsizetype> starts{0};
    for (qsizetype at = text.indexOf(QLatin1Char('\n')); at >= 0;
         at = text.indexOf(QLatin1Char('\n'), at + 1)) {
        starts.push_back(at + 1);
    }
    starts.push_back(text.size());
    return starts;
}

}  // namespace

QString tablesHtml(const QString& text, const QFont& font) {
    const std::vector<ReadTable> tables = readTables(text.toStdString(), TextCode::Utf8);
    if (tables.empty()) {
        return {};
    }
    const std::vector<qsizetype> starts = lineStarts(text);
    auto startOf = [&](std::size_t line) { return starts[std::min(line, starts.size() - 1)]; };
    QString body;
    qsizetype done = 0;
    for (const ReadTable& table : tables) {
        const qsizetype first = startOf(table.firstLine);
        if (first > done) {
            body += preformattedBlock(text.mid(done, first - done), font);
        }
        body += tableHtml(table, font);
        done = startOf(table.endLine);
    }
    if (done < text.size()) {
        body += preformattedBlock(text.mid(done), font);
    }
    return htmlDocument(body);
}

}  // namespace ruleweave
