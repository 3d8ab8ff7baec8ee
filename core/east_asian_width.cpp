#include "east_asian_width.h"

namespace ruleweave {

int codePointColumns(char32_t codePoint, AmbiguousWidth ambiguous) noexcept {
    if (codePoint > 0x10FFFF) {
        return 1;  // no code point: printed as U+FFFD, if at all
    }
    return CodePointColumnTable::get().columns(codePoint, ambiguous);
}

}  // namespace ruleweave
