#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "input_format.h"
#include "parse_result.h"
#include "rules.h"
#include "table_form.h"
#include "width_counting.h"

namespace ruleweave {

// What a table is asked to be, checked once, where a conversion enters the
// core: the measure and the writers take it as it stands.
struct TableRequest {
    InputFormat format;
    TableForm form;
    // Counts widths as the layout does, in the code the source text is held in.
    WidthCounting counting;
    TableLimits limits;
    // The line type's glyphs, in that code; null for a Markdown table, which
    // draws none, and for a line type outside 1 to 4.
    const GlyphSet* glyphs = nullptr;
    // The width of one horizontal rule glyph, in the layout's units: every
    // column is a whole number of them wide.
    int glyphWidth = 1;
    // The widest a cell's lines may be before they wrap, in the layout's
    // units: the maximum column width rounded down to whole glyphs, so that
    // a wrapped column is never wider than asked; 0 where nothing wraps.
    std::size_t wrapWidth = 0;
    // The wrap width of each column the form gives one of its own (fitting
    // a table to a width), rounded down as wrapWidth is; other columns take
    // wrapWidth.
    std::vector<std::size_t> columnWraps;

    // The widest column `column`'s lines may be before they wrap; 0 where
    // they never do.
    std::size_t wrapWidthOf(std::size_t column) const noexcept {
        return column < columnWraps.size() ? columnWraps[column] : wrapWidth;
    }
    // Whether some column wraps at all.
    bool wraps() const noexcept {
        return wrapWidth > 0 || std::any_of(columnWraps.begin(), columnWraps.end(),
                                            [](std::size_t wrap) { return wrap > 0; });
    }
    // Whether the table can be written: a ruled table needs its line type;
    // Markdown and the cells alone need none.
    bool writable() const noexcept { return !form.drawsRules() || glyphs != nullptr; }
    // `width` rounded up to whole glyphs.
    std::int32_t wholeGlyphs(std::int32_t width) const noexcept {
        return width + (glyphWidth - width % glyphWidth) % glyphWidth;
    }
};

// The request for a table of `form` in line type `lineType`, counted as
// `counting` counts.
TableRequest tableRequest(InputFormat format, int lineType, const TableForm& form,
                          WidthCounting counting, const TableLimits& limits = {});

}  // namespace ruleweave
