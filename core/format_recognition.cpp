#include "format_recognition.h"

namespace ruleweave {

namespace {

bool isDigit(char byte) {
    return byte >= '0' && byte <= '9';
}

// A comma between two digits groups the digits of a number ("1,200"), as a
// spreadsheet shows them; any other comma separates CSV fields.
bool holdsSeparatingComma(std::string_view record) {
    for (std::size_t at = record.find(','); at != std::string_view::npos;
         at = record.find(',', at + 1)) {
        const bool grouping =
            at > 0 && at + 1 < record.size() && isDigit(record[at - 1]) && isDigit(record[at + 1]);
        if (!grouping) {
            return true;
        }
    }
    return false;
}

}  // namespace

InputFormat recogniseFormat(std::string_view source, InputFormat checked) {
    const std::string_view firstRecord = source.substr(0, source.find('\n'));
    if (firstRecord.find('\t') == std::string_view::npos || holdsSeparatingComma(firstRecord)) {
        return checked;
    }
    return InputFormat::tab();
}

}  // namespace ruleweave
