/*
 * Measures how wide a table comes out and, where that exceeds a given width, how far each column
 * must wrap. The natural width and the room left for the columns count the verticals the same way,
 * so the two figures agree. Halving finds a common width for the wide columns, and the remainder
 * is dealt out from the left.
 */
#include "mail_fit.h"

#include <algorithm>
#include <cstdint>

#include "rules.h"

namespace ruleweave {

namespace {

std::size_t widthOfRule(std::string_view glyph, WidthCounting counting) {
    return counting.of(glyph, LookAlikeForms{});
}

// What a line of the table's columns spends on its verticals.
std::size_t verticalsWidth(const TableRequest& request, const TableMeasures& table) {
    // `glyphs` is read unchecked and one is taken from `columns`, so tableWidth must first have
    // turned away a null glyph set and a table of no columns.
    const GlyphSet& glyphs = *request.glyphs;
    const WidthCounting counting = request.counting;
    return widthOfRule(glyphs.leftVertical, counting) +
           widthOfRule(glyphs.innerVertical, counting) *
               static_cast<std::size_t>(table.columns - 1) +
           widthOfRule(glyphs.rightVertical, counting);
}

}  // namespace

std::size_t tableWidth(const TableRequest& request, const TableMeasures& table) {
    if (table.columns <= 0 || request.glyphs == nullptr || request.form.markdown) {
        return 0;
    }
    std::size_t width = verticalsWidth(request, table);
    for (int column = 0; column < table.columns; ++column) {
        width += table.width(column);
    }
    return width;
}

FittedColumns fitColumns(const TableRequest& request, const TableMeasures& measured, int width) {
    FittedColumns fitted;
    const std::size_t natural = tableWidth(request, measured);
    if (natural == 0 || width <= 0 || natural <= static_cast<std::size_t>(width)) {
        return fitted;
    }
    const auto glyph = static_cast<std::int64_t>(request.glyphWidth);
    const auto columns = static_cast<std::size_t>(measured.columns);
    // Signed, because the verticals alone can be wider than `width`: the room is then negative and
    // `fits` comes out false.
    const std::int64_t room = static_cast<std::int64_t>(width) -
                              static_cast<std::int64_t>(verticalsWidth(request, measured));
    std::vector<std::int64_t> widths(columns);
    std::vector<std::int64_t> narrowest(columns);
    std::int64_t widest = glyph;
    for (std::size_t column = 0; column < columns; ++column) {
        widths[column] = measured.widths[column];
        const std::int64_t number = request.wholeGlyphs(
            column < measured.numberWidths.size() ? measured.numberWidths[column] : 0);
        narrowest[column] = std::min(widths[column], std::max(glyph, number));
        widest = std::max(widest, widths[column]);
    }
    // The columns wider than `common` narrowed to it, or to their narrowest.
    const auto widthAt = [&](std::int64_t common) {
        std::int64_t total = 0;
        for (std::size_t column = 0; column < columns; ++column) {
            total += std::min(widths[column], std::max(narrowest[column], common));
        }
        return total;
    };
    // The widest common width (a whole number of glyphs) that fits: the
    // total grows with it, so halving finds it.
    std::int64_t low = 1;  // in glyphs
    std::int64_t high = widest / glyph;
    fitted.fits = widthAt(glyph) <= room;
    if (fitted.fits) {
        while (low < high) {
            // Rounded up so that each step moves: for low 1 and high 2 the middle is 2, while
            // rounding down would give 1 and `low = middle` would never end.
            const std::int64_t middle = low + (high - low + 1) / 2;
            if (widthAt(middle * glyph) <= room) {
                low = middle;
            } else {
                high = middle - 1;
            }
        }
    }
    const std::int64_t common = low * glyph;
    // With a glyph of 2, widths 10, 20, 20 and a room of 41, a common width of 14 takes 38 and 16
    // would take 42. The spare 3 widens the second column to 16; the 1 then left is too little for
    // the third, which stays 14.
    std::int64_t spare = fitted.fits ? room - widthAt(common) : 0;
    fitted.columnWidths.assign(columns, 0);
    for (std::size_t column = 0; column < columns; ++column) {
        // A column that is not narrowed keeps its 0.
        if (widths[column] <= common) {
            continue;
        }
        std::int64_t chosen = std::max(narrowest[column], common);
        if (chosen == common && spare >= glyph && chosen + glyph <= widths[column]) {
            chosen += glyph;
            spare -= glyph;
        }
        fitted.columnWidths[column] = static_cast<int>(chosen);
    }
    return fitted;
}

}  // namespace ruleweave
