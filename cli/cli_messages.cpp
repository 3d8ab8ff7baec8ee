#include "cli_messages.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace ruleweave::cli {

Language languageOf(const char* lcAll, const char* lcMessages, const char* lang) noexcept {
    for (const char* value : {lcAll, lcMessages, lang}) {
        if (value != nullptr && *value != '\0') {
            return std::strncmp(value, "ja", 2) == 0 ? Language::Japanese : Language::English;
        }
    }
    return Language::English;
}

Language environmentLanguage() noexcept {
    return languageOf(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

std::string worded(Language language, const Wording& wording,
                   std::initializer_list<std::string_view> values) {
    const std::string_view text =
        language == Language::Japanese ? wording.japanese : wording.english;
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // "{N}": the Nth value; anything else is text.
        if (text[i] == '{' && i + 2 < text.size() && text[i + 2] == '}' && text[i + 1] >= '1' &&
            static_cast<std::size_t>(text[i + 1] - '0') <= values.size()) {
            result += values.begin()[text[i + 1] - '1'];
            i += 2;
        } else {
            result += text[i];
        }
    }
    return result;
}

std::string readFailureReason(Language language, int systemError) {
    switch (systemError) {
        case ENOENT:
            return worded(language, wording::kNoSuchFile);
        case EISDIR:
            return worded(language, wording::kIsDirectory);
        case EACCES:
        case EPERM:
            return worded(language, wording::kNoPermission);
        case ENOTDIR:
            return worded(language, wording::kNotDirectoryOnPath);
        case ELOOP:
            return worded(language, wording::kTooManyLinks);
        case ENAMETOOLONG:
            return worded(language, wording::kNameTooLong);
        case EMFILE:
        case ENFILE:
            return worded(language, wording::kTooManyOpenFiles);
        default:
            // Rarer causes in the system's own words.
            return std::strerror(systemError);
    }
}

}  // namespace ruleweave::cli
