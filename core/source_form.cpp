/*
 * Turns a whole text or one piece of it into the loaders' form, in place if wanted: first the
 * bytes are copied or converted, then carriage returns replaced, then the closing line feed added.
 */
#include "source_form.h"

#include <algorithm>
#include <cstring>

namespace ruleweave {

std::size_t SourceForm::make(std::string_view bytes, char* out, bool first, bool last,
                             Cp932Replacements& replaced, InvalidUtf8& invalid,
                             std::uint64_t offset, LeadBytes* leads) const {
    std::size_t size = 0;
    if (!m_utf8) {
        if (out != bytes.data() && !bytes.empty()) {
            std::memmove(out, bytes.data(), bytes.size());
        }
        size = bytes.size();
        // A piece ends with a line end, so no character runs on into the next.
        if (leads == nullptr) {
            markLoneLeadBytes(out, size);
        } else if (!leads->knownPaired && markLoneLeadBytes(out, size)) {
            // Only ever set, so it holds over all the pieces of a reading.
            leads->markedAny = true;
        }
    } else {
        if (first && hasUtf8Bom(bytes)) {
            bytes.remove_prefix(3);
        }
        // Counted before the conversion, which may overwrite these very bytes.
        if (m_checksUtf8) {
            invalid.add(invalidUtf8In(bytes, m_unicodeAs == TextCode::Cp932), offset);
        }
        if (m_unicodeAs == TextCode::Utf8) {
            if (!bytes.empty()) {
                // With the mark dropped, an in-place text moves down three bytes over itself,
                // hence memmove.
                std::memmove(out, bytes.data(), bytes.size());
            }
            size = keepValidUtf8(out, bytes.size());
        } else {
            Cp932Replacements piece;
            size = utf8ToCp932InPlace(bytes, out, &piece);
            replaced.add(piece, offset);
        }
    }
    if (m_carriageReturnsEndLines) {
        std::replace(out, out + size, '\r', '\n');
    }
    // Checked after the replacement above, so "a\r" becomes "a\n" without a second line feed. An
    // empty text becomes a single one.
    if (last && (size == 0 || out[size - 1] != '\n')) {
        out[size++] = '\n';
    }
    return size;
}

}  // namespace ruleweave
