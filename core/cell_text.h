#pragma once

// Carries fixed names (see "Naming style" in docs/architecture.md):
// StripQuotes, IsNumericText.

#include <string_view>

namespace ruleweave {

// Bytes a CSV field is trimmed of: the space and the control bytes.
inline bool isBlankOrControl(char byte) noexcept {
    return static_cast<unsigned char>(byte) <= 0x20;
}

// The cleaning below, of a field that starts or ends with a blank or a quote.
std::string_view trimmedOfBlanksAndQuotes(std::string_view field) noexcept;

// CSV cleaning: trims bytes up to 0x20 at both ends, then drops one enclosing
// pair of double quotes. Every field of a CSV is cleaned, and most need
// nothing: those are passed back without a call.
inline std::string_view StripQuotes(std::string_view field) noexcept {
    const auto cleansAt = [](char byte) { return isBlankOrControl(byte) || byte == '"'; };
    if (field.empty() || (!cleansAt(field.front()) && !cleansAt(field.back()))) {
        return field;
    }
    return trimmedOfBlanksAndQuotes(field);
}

// True when every byte is a digit, ',', '.', '+' or '-' (and for empty text):
// such a text is aligned right, any other left.
bool IsNumericText(std::string_view text) noexcept;

}  // namespace ruleweave
