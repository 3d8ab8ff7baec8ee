#include "output_encoding.h"

#include "cp932.h"

namespace ruleweave {

void encodeOutput(std::string_view text, TextCode code, const OutputForm& form, std::string& out) {
    if (code == TextCode::Utf8) {
        out += text;
        return;
    }
    const std::string_view cp932 = text;
    if (form.encoding == OutputEncoding::Utf8) {
        appendCp932AsUtf8(cp932, out);
    } else if (form.decodedFromUnicode) {
        out += cp932;
    } else {
        // The desktop program holds the table as Unicode text and saves it back in
        // code page 932; going the same way gives its file byte for byte.
        appendCp932ThroughUnicode(cp932, out);
    }
}

}  // namespace ruleweave
