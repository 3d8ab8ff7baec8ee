#include "width_counting.h"

#include "cp932.h"
#include "display_width.h"
#include "utf8_sequence.h"
#include "visible_controls.h"

namespace ruleweave {

// ASCII printed as it is takes a column a byte in both layouts: most fields
// of a table need no look at their characters.
std::size_t WidthCounting::ofLookedAtCharacters(std::string_view text,
                                                const LookAlikeForms& forms) const {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const bool restores = m_code == TextCode::Cp932 && forms.restoresAny();
    if (!restores && allAscii(bytes, text.size())) {
        return text.size();
    }
    if (m_code == TextCode::Utf8) {
        return m_terminal ? utf8Columns(text, m_ambiguous) : shiftJisLength(text);
    }
    return restores ? printedColumns(text, forms, m_ambiguous) : displayColumns(text, m_ambiguous);
}

}  // namespace ruleweave
