// Wrapping a cell on arbitrary bytes. The first byte chooses the width (bits 0-4, 2 to 33),
// the code the text is held in (bit 5: UTF-8, made valid, or code page 932 with its lone lead
// bytes marked), the layout (bit 6) and whether controls are shown (bit 7); the rest is the
// cell, line feeds and all. Every line must fit the width unless it is one cluster or a
// number, no piece after the first of a cell's line may start with a space, and the lines must hold
// every byte of the cell in order but the spaces at the breaks and the line feeds between its
// lines.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/cell_lines.h"
#include "core/cp932.h"
#include "core/line_breaks.h"
#include "core/number_rule.h"
#include "tests/support/fuzz_check.h"

using namespace ruleweave;

namespace {

// The text without its spaces (ASCII, and full-width in either code) and line feeds,
// a character at a time.
std::string withoutSpaces(std::string_view text, TextCode code) {
    std::string kept;
    for (std::size_t at = 0; at < text.size();) {
        const Cluster cluster = clusterAt(text, at, code);
        const std::string_view piece = text.substr(at, cluster.length);
        if (cluster.role != BreakRole::Space && piece != "\n") {
            kept += piece;
        }
        at += cluster.length;
    }
    return kept;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::size_t width = 2 + (data[0] & 31);
    const TextCode code = (data[0] & 32) != 0 ? TextCode::Utf8 : TextCode::Cp932;
    WidthCounting counting = (data[0] & 64) != 0
                                 ? WidthCounting::terminalColumns(AmbiguousWidth::Narrow)
                                 : WidthCounting::bytes();
    counting = counting.of(code);
    if ((data[0] & 128) != 0) {
        counting = counting.showingControls();
    }
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    // The text as the loaders hand it on: no NUL, valid in its code.
    text = text.substr(0, text.find('\0'));
    if (code == TextCode::Utf8) {
        text.resize(keepValidUtf8(text.data(), text.size()));
    } else {
        markLoneLeadBytes(text.data(), text.size());
    }

    const LookAlikeForms forms;
    const CellLines cutter(counting, forms, width, true);
    std::vector<CellLine> lines;
    cutter.split(text, lines);
    std::string joined;
    const bool oneCellLine = text.find('\n') == std::string::npos;
    for (const CellLine& line : lines) {
        const bool oneCluster =
            !line.text.empty() && clusterAt(line.text, 0, code).length == line.text.size();
        if (!oneCluster && !isNumberText(line.text, NumberRule::Plain, code)) {
            FUZZ_CHECK(counting.of(line.text, forms) <= width);
        }
        if (oneCellLine && !joined.empty() && !line.text.empty()) {
            FUZZ_CHECK(clusterAt(line.text, 0, code).role != BreakRole::Space);
        }
        joined += line.text;
        joined += '\n';
    }
    FUZZ_CHECK(withoutSpaces(joined, code) == withoutSpaces(text, code));
    return 0;
}
