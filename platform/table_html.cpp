#include "table_html.h"

#include <QFont>
#include <QStringList>

#include <string>
#include <string_view>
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

// One side of a cell's border, as CSS.
std::string border(const char* side, int width) {
    std::string css = std::string("border-") + side + ": ";
    css += width == 0 ? "none; " : std::to_string(width) + "px solid #000000; ";
    return css;
}

// A cell stands as its padding in the text shows; one as wide as its
// column shows nothing, and stands right where it is a number.
bool standsRight(std::string_view cell, ReadTable::Padding padding) {
    if (padding != ReadTable::Padding::None) {
        return padding == ReadTable::Padding::InFront;
    }
    if (cell.empty()) {
        return false;
    }
    for (std::size_t start = 0; start <= cell.size();) {
        const std::size_t end = std::min(cell.find('\n', start), cell.size());
        if (alignmentOf(cell.substr(start, end - start), NumberRule::Plain, TextCode::Utf8) !=
            Alignment::Right) {
            return false;
        }
        start = end + 1;
    }
    return true;
}

// A cell's UTF-8 text, escaped, its lines apart by <br>.
void appendCellHtml(std::string_view cell, std::string& html) {
    for (const char byte : cell) {
        switch (byte) {
            case '&':
                html += "&amp;";
                break;
            case '<':
                html += "&lt;";
                break;
            case '>':
                html += "&gt;";
                break;
            case '"':
                html += "&quot;";
                break;
            case '\n':
                html += "<br>";
                break;
            default:
                html += byte;
        }
    }
}

// The table in UTF-8. A large table has many cells and few kinds of them:
// each cell's style is put together from the pieces of its kind.
void appendTableHtml(const ReadTable& table, const std::string& fontStyle, std::string& html) {
    const Borders widths = bordersOf(table.lineType);
    // Padding as an attribute, and no cell spacing given: Writer sizes its
    // columns too narrow for either (the cells' text then wraps).
    html += "<table cellpadding=\"2\" style=\"border-collapse: collapse; " + fontStyle + "\">";
    // Above a record: the frame, a line, or none; below the last, the frame.
    const std::string tops[] = {border("top", widths.frame), border("top", widths.inner),
                                border("top", 0)};
    const std::string bottoms[] = {border("bottom", widths.frame), border("bottom", widths.inner),
                                   border("bottom", 0)};
    const std::string lefts[] = {border("left", widths.frame), border("left", widths.inner)};
    const std::string rights[] = {border("right", widths.frame), border("right", widths.inner)};
    const std::string rest = "vertical-align: top; white-space: pre\">";
    const std::size_t records = table.records.size();
    for (std::size_t record = 0; record < records; ++record) {
        html += "<tr>";
        const std::string& top = record == 0                   ? tops[0]
                                 : table.ruleBelow[record - 1] ? tops[1]
                                                               : tops[2];
        const std::string& bottom = record + 1 == records     ? bottoms[0]
                                    : table.ruleBelow[record] ? bottoms[1]
                                                              : bottoms[2];
        const auto& cells = table.records[record];
        for (std::size_t column = 0; column < cells.size(); ++column) {
            // A word processor would wrap a cell its text does not wrap.
            html += "<td nowrap style=\"";
            html += top;
            html += bottom;
            html += lefts[column == 0 ? 0 : 1];
            html += rights[column + 1 == cells.size() ? 0 : 1];
            html += standsRight(cells[column], table.padding[record][column])
                        ? "text-align: right; "
                        : "text-align: left; ";
            html += rest;
            appendCellHtml(cells[column], html);
            html += "</td>";
        }
        html += "</tr>";
    }
    html += "</table>";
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
    const std::string fontStyle =
        (QStringLiteral("font-family: ") + cssFontFamilies(font).toHtmlEscaped() +
         QStringLiteral("; font-size: ") + cssFontSize(font))
            .toStdString();
    const std::vector<qsizetype> starts = lineStarts(text);
    auto startOf = [&](std::size_t line) { return starts[std::min(line, starts.size() - 1)]; };
    std::string body;
    qsizetype done = 0;
    for (const ReadTable& table : tables) {
        const qsizetype first = startOf(table.firstLine);
        if (first > done) {
            body += preformattedBlock(text.mid(done, first - done), font).toStdString();
        }
        appendTableHtml(table, fontStyle, body);
        done = startOf(table.endLine);
    }
    if (done < text.size()) {
        body += preformattedBlock(text.mid(done), font).toStdString();
    }
    return htmlDocument(QString::fromStdString(body));
}

}  // namespace ruleweave
