#include "parser.h"

#include <algorithm>
#include <cstring>

#include "messages.h"
#include "parse_steps.h"
#include "quoted_csv_parser.h"

namespace ruleweave {

namespace {

using parse_steps::isBlankOrControl;
using parse_steps::kFieldBuffer;
using parse_steps::kPaddingRoom;

class Scanner {
public:
    Scanner(ConversionState& state, InputFormat format) : m_state(state), m_format(format) {
        // What each byte does in this format, looked up once per byte.
        for (ByteRole& role : m_roles) {
            role = ByteRole::Ordinary;
        }
        m_roles[static_cast<unsigned char>('\r')] = ByteRole::Skipped;
        m_roles[static_cast<unsigned char>('\n')] = ByteRole::EndsRecord;
        if (format.csvMarked) {
            m_roles[static_cast<unsigned char>(',')] = ByteRole::EndsField;
            // A TAB in CSV text is dropped: neither stored nor separating.
            m_roles[static_cast<unsigned char>('\t')] = ByteRole::Skipped;
        }
        if (format.tabMarked) {
            m_roles[static_cast<unsigned char>('\t')] = ByteRole::EndsField;
        }
    }

    ParseFailure scan(std::string_view text) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
        const std::size_t size = text.size();
        std::size_t i = 0;
        while (i < size) {
            i = parse_steps::takeOrdinaryRun(m_roles, ByteRole::Ordinary, bytes, i, size, m_field,
                                             m_position);
            if (m_position == kFieldBuffer) {
                return ParseFailure::CannotProcess;
            }
            if (i == size) {
                break;
            }
            ParseFailure failure = ParseFailure::None;
            switch (m_roles[bytes[i++]]) {
                case ByteRole::EndsField:
                    failure = endFieldAtSeparator();
                    break;
                case ByteRole::EndsRecord:
                    failure = endRecord();
                    break;
                case ByteRole::Ordinary:
                case ByteRole::Skipped:
                    break;
            }
            if (failure != ParseFailure::None) {
                return failure;
            }
        }
        return ParseFailure::None;
    }

private:
    enum class ByteRole : unsigned char { Ordinary, Skipped, EndsField, EndsRecord };

    void endField() {
        std::string_view text(m_field, m_position);
        if (m_format.csvMarked) {
            text = StripQuotes(text);
        }
        std::int32_t& width = m_state.ColWidth[static_cast<std::size_t>(m_fieldIndex)];
        if (static_cast<std::int32_t>(text.size()) > width) {
            width = static_cast<std::int32_t>(text.size());
        }
        // The column's width so far is usually its final one: keep room for
        // padding to it, evening it and the vertical line behind, so the
        // cell is written once and never moves.
        m_state.Cells.set(2 * m_state.RowCount + 1, 2 * m_fieldIndex + 1, text,
                          static_cast<std::size_t>(width) + kPaddingRoom);
        m_position = 0;
    }

    ParseFailure endFieldAtSeparator() {
        endField();
        return parse_steps::nextField(m_fieldIndex);
    }

    ParseFailure endRecord() {
        endField();
        const ParseFailure failure = parse_steps::countRecord(m_state, m_fieldIndex);
        if (failure == ParseFailure::None) {
            m_fieldIndex = 0;
        }
        return failure;
    }

    ConversionState& m_state;
    const InputFormat m_format;
    ByteRole m_roles[256];
    char m_field[kFieldBuffer] = {};
    std::size_t m_position = 0;
    int m_fieldIndex = 0;
};

void alignCells(ConversionState& state) {
    for (int record = 0; record < state.RowCount; ++record) {
        for (int column = 0; column < state.ColCount; ++column) {
            parse_steps::alignCell(
                state, 2 * record + 1, 2 * column + 1,
                static_cast<std::size_t>(state.ColWidth[static_cast<std::size_t>(column)]));
        }
    }
}

}  // namespace

namespace parse_steps {

void evenWidths(ConversionState& state) {
    if (state.LineType == 4) {
        return;
    }
    for (int column = 0; column < state.ColCount; ++column) {
        std::int32_t& width = state.ColWidth[static_cast<std::size_t>(column)];
        if (width % 2 != 0) {
            ++width;
        }
    }
}

void alignCell(ConversionState& state, int row, int column, std::size_t width) {
    if (width == 0) {
        return;
    }
    const bool numeric = IsNumericText(state.Cells.cell(row, column));
    state.Cells.pad(row, column, width, numeric);
}

}  // namespace parse_steps

const char* ParseResult::message() const noexcept {
    switch (failure) {
        case ParseFailure::None:
            return "";
        case ParseFailure::TooManyRecords:
            return messages::kTooManyRecords;
        case ParseFailure::TooManyColumns:
            return messages::kTooManyColumns;
        case ParseFailure::CannotProcess:
            break;
    }
    return messages::kCannotProcess;
}

ParseResult ScanSource(ConversionState& state, InputFormat format) {
    if (format.csvMarked && format.quotedMarked) {
        return ScanQuotedCsv(state);
    }
    state.ColWidth.fill(0);
    const char* source = state.SourceText ? state.SourceText.get() : "";
    return guardedStep([&] {
        Scanner scanner(state, format);
        return scanner.scan({source, std::strlen(source)});
    });
}

ParseResult ParseSource(ConversionState& state, InputFormat format) {
    if (format.csvMarked && format.quotedMarked) {
        return ParseQuotedCsv(state);
    }
    const ParseResult scan = ScanSource(state, format);
    if (!scan.ok()) {
        return scan;
    }
    return guardedStep([&] {
        parse_steps::evenWidths(state);
        alignCells(state);
        return ParseFailure::None;
    });
}

std::string_view StripQuotes(std::string_view field) noexcept {
    while (!field.empty() && isBlankOrControl(field.front())) {
        field.remove_prefix(1);
    }
    while (!field.empty() && isBlankOrControl(field.back())) {
        field.remove_suffix(1);
    }
    if (!field.empty() && field.front() == '"' && field.back() == '"') {
        return field.size() == 1 ? std::string_view{} : field.substr(1, field.size() - 2);
    }
    return field;
}

bool IsNumericText(std::string_view text) noexcept {
    for (const char byte : text) {
        const bool numeric = (byte >= '0' && byte <= '9') || byte == ',' || byte == '.' ||
                             byte == '+' || byte == '-';
        if (!numeric) {
            return false;
        }
    }
    return true;
}

}  // namespace ruleweave
