#include "delimited_text.h"

namespace ruleweave {

namespace {

// None of these bytes is the second byte of a Shift_JIS pair: the cells may
// be in code page 932 or in UTF-8.
void appendRecord(const std::vector<std::string>& cells, char delimiter, std::string_view lineEnd,
                  std::string& out) {
    const char needsQuotes[] = {delimiter, '"', '\n', '\r'};
    for (std::size_t column = 0; column < cells.size(); ++column) {
        if (column > 0) {
            out += delimiter;
        }
        const std::string& cell = cells[column];
        if (cell.find_first_of(std::string_view(needsQuotes, sizeof needsQuotes)) ==
            std::string::npos) {
            out += cell;
            continue;
        }
        out += '"';
        for (const char byte : cell) {
            if (byte == '"') {
                out += '"';
            }
            out += byte;
        }
        out += '"';
    }
    out += lineEnd;
}

}  // namespace

void appendCsvRecord(const std::vector<std::string>& cells, std::string_view lineEnd,
                     std::string& out) {
    appendRecord(cells, ',', lineEnd, out);
}

void appendTabRecord(const std::vector<std::string>& cells, std::string_view lineEnd,
                     std::string& out) {
    appendRecord(cells, '\t', lineEnd, out);
}

}  // namespace ruleweave
