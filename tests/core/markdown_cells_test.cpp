#include <gtest/gtest.h>

#include <string>

#include "core/markdown_cells.h"

namespace ruleweave::test {
namespace {

std::string cellOf(std::string_view utf8, bool showControls = false) {
    std::string out;
    appendMarkdownCell(utf8, TextCode::Utf8, LookAlikeForms{}, showControls, out);
    return out;
}

// A backslash goes only where a renderer could read markup: words, addresses
// and lone signs stay as they are.
TEST(MarkdownCellsTest, EscapesOnlyWhatCouldBeMarkup) {
    const std::pair<const char*, const char*> cases[] = {
        {"snake_case_name", "snake_case_name"},
        {"http://x.y/a_b_c", "http://x.y/a_b_c"},
        {"www.example.com/a_b", "www.example.com/a_b"},
        {"1 < 2 & 3 > 0, 4 * 5", "1 < 2 & 3 > 0, 4 * 5"},
        {"C:\\dir\\file", "C:\\dir\\file"},
        {"[note] it`s", "[note] it`s"},
        {"a|b", "a\\|b"},
        {"_x_ *y* ~z~", "\\_x\\_ \\*y\\* \\~z\\~"},
        {"a*b", "a\\*b"},
        {"__init__", "\\_\\_init\\_\\_"},
        {"10_000_", "10_000\\_"},
        {"「_強調_」", "「\\_強調\\_」"},
        {"\\*", "\\\\\\*"},
        {"`a` ``b``", "\\`a\\` \\`\\`b\\`\\`"},
        {"[a](b)", "\\[a\\](b)"},
        {"<b>x</b> <!-- c --> <?", "\\<b>x\\</b> \\<!-- c --> \\<?"},
        {"&amp; &#35; &#x23; &x", "\\&amp; \\&#35; \\&#x23; &x"},
        // A backslash in an address would be linked with it: the address is
        // kept from being linked instead.
        {"http://x.y/_a_", "http\\://x.y/\\_a\\_"},
        {"www.x.y/*a*", "www\\.x.y/\\*a\\*"},
        {"see http://x.y/a|b", "see http://x.y/a\\|b"},
        {"二行\nline", "二行<br>line"},
        // Beside a line break, as beside "<br>".
        {"a_\n_b", "a\\_<br>\\_b"},
    };
    for (const auto& [text, written] : cases) {
        EXPECT_EQ(cellOf(text), std::string("| ") + written + " ") << text;
    }
}

TEST(MarkdownCellsTest, ControlsShownWhenAsked) {
    EXPECT_EQ(cellOf("a\x1b[1m\nb\x07", true), "| a^[[1m<br>b^G ");
    EXPECT_EQ(cellOf("a\x07", false), "| a\x07 ");
}

}  // namespace
}  // namespace ruleweave::test
