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
    const int most = form.maxColumnWidth;
    if (most > 0 && !form.markdown) {
        // At least one glyph: a narrower column could hold no character.
        const int glyph = request.glyphWidth;
        request.wrapWidth = static_cast<std::size_t>(std::max(most - most % glyph, glyph));
    }
    return request;
}

}  // namespace ruleweave
