#include <gtest/gtest.h>

#include <string>

#include "core/visible_controls.h"
#include "core/width_counting.h"
#include "tests/support/core_support.h"

namespace ruleweave::test {
namespace {

struct ShownCase {
    const char* name;
    std::string text;
    TextCode code;
    std::string shown;
};

// Each control in its caret form; everything else, multi-byte characters
// whose bytes look like controls' included, as it was.
TEST(VisibleControlsTest, ControlsAreWrittenInCaretNotation) {
    const ShownCase cases[] = {
        {"C0 and DEL", std::string("a\x01\x1b[31m\x07\x7f\x1f", 10), TextCode::Cp932,
         "a^A^[[31m^G^?^_"},
        {"TAB and CR", "x\ty\rz", TextCode::Utf8, "x^Iy^Mz"},
        {"C1 in UTF-8",
         "\xc2\x9b"
         "31m\xc2\x85\xc2\x80",
         TextCode::Utf8, "^[[31m^[E^[@"},
        // U+00A0 and U+00C2 are no controls; neither is a second byte of 0x80.
        {"Latin-1 letters", "\xc2\xa0\xc3\x82\xc2\xbf", TextCode::Utf8, "\xc2\xa0\xc3\x82\xc2\xbf"},
        {"code page 932 pairs", sjis("表ソ") + "\x81\x80", TextCode::Cp932,
         sjis("表ソ") + "\x81\x80"},
        {"nothing to show", "plain", TextCode::Utf8, "plain"},
    };
    for (const ShownCase& c : cases) {
        std::string out = "kept:";
        appendShowingControls(c.text, c.code, out);
        EXPECT_EQ(out, "kept:" + c.shown) << c.name;
        const ShownControls shown = shownControlsOf(c.text, c.code);
        EXPECT_EQ(c.text.size() + shown.extraBytes, c.shown.size()) << c.name;
        EXPECT_EQ(shown.any(), c.text != c.shown) << c.name;
    }
}

// Cells are looked at many bytes at a time: a control is found wherever it
// is in a cell of any length, and a cell of Japanese and Latin-1 text has none.
TEST(VisibleControlsTest, AControlIsFoundAnywhereInACell) {
    const std::string controls[] = {"\x01", "\x1f", "\x7f", "\xc2\x9b"};
    for (std::size_t length = 0; length <= 40; ++length) {
        std::string clean;
        while (clean.size() < length) {
            clean += clean.size() % 3 == 0 ? "\xc3\xa9" : "x ";  // é, never C2
        }
        clean.resize(length, 'y');
        EXPECT_FALSE(shownControlsOf(clean, TextCode::Utf8).any()) << length;
        for (std::size_t at = 0; at < length; ++at) {
            for (const std::string& control : controls) {
                std::string text = clean.substr(0, at) + control + clean.substr(at);
                EXPECT_TRUE(shownControlsOf(text, TextCode::Utf8).any())
                    << "length " << length << " at " << at;
            }
        }
    }
}

// Shown, a control is counted at the width of its caret form, in both
// layouts and both codes; not shown, as before.
TEST(VisibleControlsTest, ShownControlsCountAtTheirDrawnWidth) {
    struct WidthCase {
        const char* name;
        std::string text;
        WidthCounting counting;
        std::size_t hidden;
        std::size_t shown;
    };
    const WidthCounting columns = WidthCounting::terminalColumns(AmbiguousWidth::Narrow);
    const WidthCase cases[] = {
        {"bytes", "a\x1b[1m\x07", WidthCounting::bytes(), 6, 8},
        {"columns", sjis("表") + "\x1b", columns, 3, 4},
        {"columns of UTF-8", "表\x1b\x7f", columns.of(TextCode::Utf8), 4, 6},
        {"C1 in columns",
         "\xc2\x9b"
         "1m",
         columns.of(TextCode::Utf8), 3, 5},
        {"C1 in Shift_JIS bytes",
         "\xc2\x9b"
         "1m",
         WidthCounting::bytes().of(TextCode::Utf8), 3, 5},
        {"ambiguous wide", "\x01", WidthCounting::terminalColumns(AmbiguousWidth::Wide), 1, 2},
    };
    const LookAlikeForms forms;
    for (const WidthCase& c : cases) {
        EXPECT_EQ(c.counting.of(c.text, forms), c.hidden) << c.name;
        const WidthCounting showing = c.counting.showingControls();
        EXPECT_EQ(showing.of(c.text, forms), c.shown) << c.name;
        EXPECT_GE(showing.atMost(c.text), c.shown) << c.name;
    }
}

}  // namespace
}  // namespace ruleweave::test
