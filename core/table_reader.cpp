#include "table_reader.h"

#include <algorithm>
#include <optional>

#include "cp932.h"
#include "east_asian_width.h"
#include "look_alikes.h"
#include "rules.h"
#include "width_counting.h"

namespace ruleweave {

namespace {

// The bytes of the character at `at`: a rule glyph is looked for only where
// a character starts, never in the second byte of a Shift_JIS pair.
std::size_t characterLength(std::string_view text, std::size_t at, TextCode code) noexcept {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 1;
    if (code == TextCode::Cp932) {
        length = isShiftJisLeadByte(text[at]) ? 2 : 1;
    } else if (lead >= 0xF0) {
        length = 4;
    } else if (lead >= 0xE0) {
        length = 3;
    } else if (lead >= 0xC0) {
        length = 2;
    }
    return std::min(length, text.size() - at);
}

bool startsWith(std::string_view text, std::size_t at, std::string_view part) noexcept {
    return text.substr(at, part.size()) == part;
}

std::string_view trimmedSpaces(std::string_view text) noexcept {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The text's lines, without their line feeds, carriage returns and the
// spaces an editor may leave behind them.
std::vector<std::string_view> linesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        std::string_view line =
            text.substr(start, end == std::string_view::npos ? end : end - start);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) {
            line.remove_suffix(1);
        }
        lines.push_back(line);
        if (end == std::string_view::npos) {
            return lines;
        }
        start = end + 1;
    }
}

struct RuleGlyphs {
    std::string_view left, horizontal, joint, right;
};

// Where the joints of a rule line stand, as byte offsets in it; nothing
// where the line is not this rule.
std::optional<std::vector<std::size_t>> ruleJoints(std::string_view line, const RuleGlyphs& g) {
    if (!startsWith(line, 0, g.left) || line.size() < g.left.size() + g.right.size()) {
        return std::nullopt;
    }
    std::vector<std::size_t> joints;
    std::size_t at = g.left.size();
    // In line type 4 the right end is also a joint's glyph: it is the end
    // only where nothing follows it.
    while (line.substr(at) != g.right) {
        if (startsWith(line, at, g.horizontal)) {
            at += g.horizontal.size();
        } else if (startsWith(line, at, g.joint)) {
            joints.push_back(at);
            at += g.joint.size();
        } else {
            return std::nullopt;
        }
    }
    return joints;
}

// How a table's text may have been measured: the vertical that stands under
// a joint stands at the same width from the line's start.
const WidthCounting kCountings[] = {
    WidthCounting::bytes(),
    WidthCounting::terminalColumns(AmbiguousWidth::Narrow),
    WidthCounting::terminalColumns(AmbiguousWidth::Wide),
};

class RuledTableReader {
public:
    RuledTableReader(const std::vector<std::string_view>& lines, int lineType, TextCode code)
        : m_lines(lines),
          m_lineType(lineType),
          m_code(code),
          m_glyphs(*glyphsFor(lineType, code)) {}

    // The table whose top rule is line `first`, if the lines from there
    // make one in this line type.
    std::optional<ReadTable> readFrom(std::size_t first) {
        const GlyphSet& g = m_glyphs;
        const RuleGlyphs top{g.topLeft, g.topHorizontal, g.topJoint, g.topRight};
        const RuleGlyphs separator{g.separatorLeft, g.separatorHorizontal, g.separatorCross,
                                   g.separatorRight};
        const RuleGlyphs bottom{g.bottomLeft, g.bottomHorizontal, g.bottomJoint, g.bottomRight};
        std::optional<std::vector<std::size_t>> joints = ruleJoints(m_lines[first], top);
        if (!joints) {
            return std::nullopt;
        }
        m_rules.clear();
        m_recordLines.clear();
        m_rules.push_back({first, std::move(*joints)});
        // In line type 4 the three rules are one line: a rule is the bottom
        // where no record line follows it.
        const bool rulesAlike = m_lineType == kAsciiLineType;
        for (std::size_t at = first + 1; at < m_lines.size(); ++at) {
            const std::string_view line = m_lines[at];
            if (!rulesAlike && (joints = ruleJoints(line, bottom))) {
                m_rules.push_back({at, std::move(*joints)});
                return finish(first, at + 1);
            }
            if ((joints = ruleJoints(line, separator))) {
                m_rules.push_back({at, std::move(*joints)});
                if (rulesAlike && (at + 1 == m_lines.size() || !isRecordLine(m_lines[at + 1]))) {
                    return finish(first, at + 1);
                }
                continue;
            }
            if (!isRecordLine(line)) {
                return std::nullopt;
            }
            m_recordLines.push_back(at);
        }
        return std::nullopt;
    }

private:
    struct Rule {
        std::size_t line;
        std::vector<std::size_t> joints;
    };
    using LineCells = std::vector<std::string_view>;

    bool isRecordLine(std::string_view line) const noexcept {
        return startsWith(line, 0, m_glyphs.leftVertical);
    }

    std::optional<ReadTable> finish(std::size_t first, std::size_t end) {
        if (m_recordLines.empty()) {
            return std::nullopt;
        }
        ReadTable table;
        table.lineType = m_lineType;
        table.firstLine = first;
        table.endLine = end;
        // The record lines between each two rules.
        std::vector<std::vector<LineCells>> groups;
        std::size_t rule = 0;
        for (const std::size_t line : m_recordLines) {
            bool afterRule = false;
            while (rule + 1 < m_rules.size() && m_rules[rule + 1].line < line) {
                ++rule;
                afterRule = true;
            }
            if (groups.empty() || afterRule) {
                groups.emplace_back();
            }
            groups.back().push_back(cellsOf(m_lines[line], m_rules[rule], m_rules[rule + 1]));
        }
        // A rule under the heading only: each line below it is a record.
        const bool headingOnly = groups.size() == 2 && groups[1].size() > 1;
        for (std::size_t group = 0; group < groups.size(); ++group) {
            if (headingOnly && group == 1) {
                for (const LineCells& line : groups[group]) {
                    addRecord({line}, table);
                    table.ruleBelow.push_back(false);
                }
            } else {
                addRecord(groups[group], table);
                table.ruleBelow.push_back(true);
            }
        }
        table.ruleBelow.back() = false;
        std::size_t columns = 0;
        for (const auto& record : table.records) {
            columns = std::max(columns, record.size());
        }
        for (std::size_t record = 0; record < table.records.size(); ++record) {
            table.records[record].resize(columns);
            table.padding[record].resize(columns, ReadTable::Padding::None);
        }
        return table;
    }

    // The cells of a record line, between its verticals.
    LineCells cellsOf(std::string_view line, const Rule& above, const Rule& below) const {
        const GlyphSet& g = m_glyphs;
        std::vector<std::size_t> verticals;  // where each inner vertical starts
        std::size_t end = line.size();
        for (std::size_t at = g.leftVertical.size(); at < line.size();) {
            if (line.substr(at) == g.rightVertical) {
                end = at;
                break;
            }
            if (startsWith(line, at, g.innerVertical)) {
                verticals.push_back(at);
                at += g.innerVertical.size();
            } else {
                at += characterLength(line, at, m_code);
            }
        }
        if (verticals.size() > above.joints.size() && verticals.size() > below.joints.size()) {
            verticals = underJoints(line, end, verticals, above, below);
        }
        LineCells cells;
        std::size_t start = g.leftVertical.size();
        for (const std::size_t vertical : verticals) {
            cells.push_back(line.substr(start, vertical - start));
            start = vertical + g.innerVertical.size();
        }
        cells.push_back(line.substr(start, std::max(end, start) - start));
        return cells;
    }

    // The verticals that stand under a joint of the rule above or below,
    // where some width counting finds as many as the rule has joints; the
    // others are the cells' own text. The counting that also finds the line
    // as wide as the rule is the table's own; every vertical where none
    // finds as many.
    std::vector<std::size_t> underJoints(std::string_view line, std::size_t end,
                                         const std::vector<std::size_t>& verticals,
                                         const Rule& above, const Rule& below) const {
        const LookAlikeForms noForms;
        std::optional<std::vector<std::size_t>> firstFound;
        for (const WidthCounting& counting : kCountings) {
            const WidthCounting inCode = counting.of(m_code);
            std::vector<std::size_t> positions;
            for (const Rule* rule : {&above, &below}) {
                for (const std::size_t joint : rule->joints) {
                    positions.push_back(inCode.of(m_lines[rule->line].substr(0, joint), noForms));
                }
            }
            std::vector<std::size_t> chosen;
            for (const std::size_t vertical : verticals) {
                const std::size_t position = inCode.of(line.substr(0, vertical), noForms);
                if (std::find(positions.begin(), positions.end(), position) != positions.end()) {
                    chosen.push_back(vertical);
                }
            }
            if (chosen.size() != above.joints.size() && chosen.size() != below.joints.size()) {
                continue;
            }
            const std::string_view rule = m_lines[above.line];
            const std::size_t ruleEnd = rule.size() - m_glyphs.topRight.size();
            if (inCode.of(line.substr(0, end), noForms) ==
                inCode.of(rule.substr(0, ruleEnd), noForms)) {
                return chosen;
            }
            if (!firstFound) {
                firstFound = std::move(chosen);
            }
        }
        return firstFound ? *firstFound : verticals;
    }

    // One record from its lines: each cell's lines, padding removed, joined
    // by line feeds, without the empty lines under a cell shorter than its
    // record; and where the padding of its lines stood.
    static void addRecord(const std::vector<LineCells>& lines, ReadTable& table) {
        std::size_t columns = 0;
        for (const LineCells& line : lines) {
            columns = std::max(columns, line.size());
        }
        std::vector<std::string> record(columns);
        std::vector<ReadTable::Padding> padding(columns, ReadTable::Padding::None);
        for (std::size_t column = 0; column < columns; ++column) {
            std::string& cell = record[column];
            for (std::size_t line = 0; line < lines.size(); ++line) {
                if (line > 0) {
                    cell += '\n';
                }
                if (column >= lines[line].size()) {
                    continue;
                }
                const std::string_view text = lines[line][column];
                const std::string_view trimmed = trimmedSpaces(text);
                cell += trimmed;
                if (!trimmed.empty() && padding[column] == ReadTable::Padding::None &&
                    trimmed.size() < text.size()) {
                    padding[column] = text.front() == ' ' && text.back() != ' '
                                          ? ReadTable::Padding::InFront
                                          : ReadTable::Padding::Behind;
                }
            }
            cell.erase(cell.find_last_not_of('\n') + 1);
        }
        table.records.push_back(std::move(record));
        table.padding.push_back(std::move(padding));
    }

    const std::vector<std::string_view>& m_lines;
    const int m_lineType;
    const TextCode m_code;
    const GlyphSet& m_glyphs;
    std::vector<Rule> m_rules;
    std::vector<std::size_t> m_recordLines;
};

// The cells of a Markdown row, split at the "|" no backslash escapes; none
// where the line is no row.
std::optional<std::vector<std::string_view>> markdownCells(std::string_view line, TextCode code) {
    if (line.size() < 2 || line.front() != '|') {
        return std::nullopt;
    }
    std::vector<std::string_view> cells;
    std::size_t start = 1;
    for (std::size_t at = 1; at < line.size();) {
        if (line[at] == '\\' && at + 1 < line.size()) {
            at += 1 + characterLength(line, at + 1, code);
        } else if (line[at] == '|') {
            cells.push_back(line.substr(start, at - start));
            start = ++at;
        } else {
            at += characterLength(line, at, code);
        }
    }
    if (start < line.size()) {
        cells.push_back(line.substr(start));
    }
    return cells;
}

bool isAlignmentCell(std::string_view cell) noexcept {
    cell = trimmedSpaces(cell);
    if (!cell.empty() && cell.front() == ':') {
        cell.remove_prefix(1);
    }
    if (!cell.empty() && cell.back() == ':') {
        cell.remove_suffix(1);
    }
    return !cell.empty() && cell.find_first_not_of('-') == std::string_view::npos;
}

bool isAsciiPunctuation(char c) noexcept {
    return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') ||
           (c >= '{' && c <= '~');
}

// A Markdown cell's text: a backslash gives the ASCII punctuation after it
// as it is (before anything else it is itself), "<br>" is a line feed.
std::string markdownText(std::string_view cell, TextCode code) {
    cell = trimmedSpaces(cell);
    std::string text;
    for (std::size_t at = 0; at < cell.size();) {
        if (cell[at] == '\\' && at + 1 < cell.size() && isAsciiPunctuation(cell[at + 1])) {
            const std::size_t length = characterLength(cell, at + 1, code);
            text += cell.substr(at + 1, length);
            at += 1 + length;
        } else if (startsWith(cell, at, "<br>")) {
            text += '\n';
            at += 4;
        } else {
            const std::size_t length = characterLength(cell, at, code);
            text += cell.substr(at, length);
            at += length;
        }
    }
    return text;
}

std::optional<ReadTable> readMarkdownFrom(const std::vector<std::string_view>& lines,
                                          std::size_t first, TextCode code) {
    if (first + 1 >= lines.size()) {
        return std::nullopt;
    }
    const auto heading = markdownCells(lines[first], code);
    const auto alignment = markdownCells(lines[first + 1], code);
    if (!heading || !alignment || alignment->empty() ||
        !std::all_of(alignment->begin(), alignment->end(), isAlignmentCell)) {
        return std::nullopt;
    }
    ReadTable table;
    table.firstLine = first;
    const std::size_t columns = alignment->size();
    std::vector<ReadTable::Padding> columnPadding;
    for (const std::string_view cell : *alignment) {
        columnPadding.push_back(trimmedSpaces(cell).back() == ':' ? ReadTable::Padding::InFront
                                                                  : ReadTable::Padding::Behind);
    }
    auto addRecord = [&](const std::vector<std::string_view>& cells) {
        std::vector<std::string> record;
        for (const std::string_view cell : cells) {
            record.push_back(markdownText(cell, code));
        }
        record.resize(columns);
        table.records.push_back(std::move(record));
        table.padding.push_back(columnPadding);
        table.ruleBelow.push_back(false);
    };
    addRecord(*heading);
    std::size_t at = first + 2;
    for (; at < lines.size(); ++at) {
        const auto cells = markdownCells(lines[at], code);
        if (!cells) {
            break;
        }
        addRecord(*cells);
    }
    table.endLine = at;
    table.ruleBelow.front() = table.records.size() > 1;
    return table;
}

}  // namespace

std::vector<ReadTable> readTables(std::string_view text, TextCode code) {
    const std::vector<std::string_view> lines = linesOf(text);
    // Line types 1 and 3 share their corners: a table of one column is read
    // as type 3 only where its separators are type 3's.
    const int lineTypes[] = {1, 3, 2, 4};
    std::vector<ReadTable> tables;
    for (std::size_t at = 0; at < lines.size();) {
        std::optional<ReadTable> table;
        for (const int lineType : lineTypes) {
            if ((table = RuledTableReader(lines, lineType, code).readFrom(at))) {
                break;
            }
        }
        if (!table) {
            table = readMarkdownFrom(lines, at, code);
        }
        if (table) {
            at = table->endLine;
            tables.push_back(std::move(*table));
        } else {
            ++at;
        }
    }
    return tables;
}

}  // namespace ruleweave
