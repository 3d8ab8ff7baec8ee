#include "markdown_cells.h"

#include "cp932.h"

namespace ruleweave {

namespace {

bool isMarkup(char byte) noexcept {
    static constexpr std::string_view kMarkup = "|\\*_`[]<>&~";
    return kMarkup.find(byte) != std::string_view::npos;
}

}  // namespace

void appendMarkdownCell(std::string_view text, TextCode code, const LookAlikeForms& forms,
                        std::string& out) {
    // Escaped as UTF-8, where no byte of a character beyond ASCII is one of
    // the markup bytes, and after the look-alikes are given back, so that
    // ¥ never turns an escape into a yen sign.
    std::string converted;
    if (code == TextCode::Cp932) {
        appendCp932AsUtf8(text, converted);
        forms.restore(converted);
        text = converted;
    }
    out += "| ";
    for (const char byte : text) {
        if (byte == '\n') {
            out += "<br>";
            continue;
        }
        if (isMarkup(byte)) {
            out += '\\';
        }
        out += byte;
    }
    out += ' ';
}

}  // namespace ruleweave
