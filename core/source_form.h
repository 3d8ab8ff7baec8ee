#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cp932.h"
#include "text_code.h"

namespace ruleweave {

// What a reader of a Shift_JIS text knows of its lead bytes.
struct LeadBytes {
    // An earlier reading of the same, unchanged text marked none.
    bool knownPaired = false;
    // This reading has marked one.
    bool markedAny = false;
};

// The loaders' form, written once for the whole-text loader and the piece
// reader alike: a UTF-8 text without its byte-order mark, converted to code
// page 932 (or, where Unicode is kept, made valid UTF-8); a Shift_JIS text
// with its lone lead bytes written as '?'; CRs made line feeds where they
// alone end the lines; a line feed at the end. How a text is made so is
// decided once for the whole text, before any of it is.
class SourceForm {
public:
    // `utf8`: the text is decoded from UTF-8, and held as `unicodeAs` says;
    // `carriageReturnsEndLines`: it holds a CR and no line feed
    // (endsLinesWithCarriageReturns).
    // `checksUtf8`: the UTF-8 was given as such or marked, so it may hold
    // bytes that are no UTF-8, which are counted.
    SourceForm(bool utf8, TextCode unicodeAs, bool carriageReturnsEndLines,
               bool checksUtf8 = false) noexcept
        : m_utf8(utf8),
          m_unicodeAs(unicodeAs),
          m_carriageReturnsEndLines(carriageReturnsEndLines),
          m_checksUtf8(utf8 && checksUtf8) {}

    // The code the text is held in once made so.
    TextCode code() const noexcept { return m_utf8 ? m_unicodeAs : TextCode::Cp932; }

    // Makes `bytes` (the whole text, or the next piece of it, which ends
    // where a line does or where the text does) the loaders' form at `out`:
    // `out` may be bytes.data() itself and has room for one more byte than
    // `bytes`. `first`: the piece starts the text; `last`: it ends it, and
    // a line feed is added where it has none. `replaced` learns what code
    // page 932 could not hold, and `invalid` the bytes that were no UTF-8,
    // counted from `offset`, the bytes the earlier pieces became. Returns
    // the size made. `leads`, where given, tells whether a Shift_JIS text's
    // lead bytes are already known to pair (then none is looked at) and
    // learns whether this piece had one alone.
    std::size_t make(std::string_view bytes, char* out, bool first, bool last,
                     Cp932Replacements& replaced, InvalidUtf8& invalid, std::uint64_t offset = 0,
                     LeadBytes* leads = nullptr) const;

private:
    bool m_utf8;
    TextCode m_unicodeAs;
    bool m_carriageReturnsEndLines;
    bool m_checksUtf8;
};

}  // namespace ruleweave
