/*
 * Cleans and classifies one CSV field at a time without allocating: the cleaned field is a view
 * into the caller's bytes, valid only as long as they are.
 */
#include "cell_text.h"

namespace ruleweave {

std::string_view trimmedOfBlanksAndQuotes(std::string_view field) noexcept {
    while (!field.empty() && isBlankOrControl(field.front())) {
        field.remove_prefix(1);
    }
    while (!field.empty() && isBlankOrControl(field.back())) {
        field.remove_suffix(1);
    }
    // Blanks inside the quotes are kept, as trimming is over by now. A lone quote is both first
    // and last, and becomes empty text.
    if (!field.empty() && field.front() == '"' && field.back() == '"') {
        return field.size() == 1 ? std::string_view{} : field.substr(1, field.size() - 2);
    }
    return field;
}

namespace {

// The bytes of a number: digits, ',', '.', '+' and '-'; one look-up a byte.
struct NumericBytes {
    bool numeric[256] = {};
    constexpr NumericBytes() {
        for (char byte = '0'; byte <= '9'; ++byte) {
            numeric[static_cast<unsigned char>(byte)] = true;
        }
        for (const char byte : {',', '.', '+', '-'}) {
            numeric[static_cast<unsigned char>(byte)] = true;
        }
    }
};
constexpr NumericBytes kNumericBytes;

}  // namespace

bool IsNumericText(std::string_view text) noexcept {
    for (const char byte : text) {
        // Where char is signed, a byte from 0x80 would be a negative index without the cast.
        if (!kNumericBytes.numeric[static_cast<unsigned char>(byte)]) {
            return false;
        }
    }
    return true;
}

}  // namespace ruleweave
