#include "table_request.h"

#include <algorithm>

namespace ruleweave {

TableRequest tableRequest(InputFormat format, int lineType, const TableForm& form,
                          WidthCounting counting, const TableLimits& limits) {
    TableRequest request{format, form, counting, limits};
    if (!form.markdown) {
        request.glyphs = glyphsFor(lineType, counting.code());
    }
    if (request.glyphs != nullptr) {
        request.glyphWidth =
            static_cast<int>(counting.of(request.glyphs->topHorizontal, LookAlikeForms{}));
    }
    // Rounded down to whole glyphs, so that a wrapped column is never wider
    // than asked, and at least one glyph: a narrower column could hold no
    // character.
    const auto wrapAt = [&](int most) -> std::size_t {
        if (most <= 0 || form.markdown) {
            return 0;
        }
        const int glyph = request.glyphWidth;
        return static_cast<std::size_t>(std::max(most - most % glyph, glyph));
    };
    request.wrapWidth = wrapAt(form.maxColumnWidth);
    for (const int most : form.columnWidths) {
        request.columnWraps.push_back(most > 0 ? wrapAt(most) : request.wrapWidth);
    }
    return request;
}

}  // namespace ruleweave
