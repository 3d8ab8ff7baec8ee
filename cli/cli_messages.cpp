/*
 * Builds the sentences the command line tool says about refused or altered input, in English or
 * Japanese. The language is chosen once from the locale variables and passed in; the message
 * functions turn numbers, characters and positions into strings, and worded puts these into the
 * numbered places of a Wording. Fields and records count from 0 in the data and from 1 in the
 * messages, while lines are printed as they come. File names go in as given, so a caller that
 * wants control characters shown passes them through visibleName first.
 */
#include "cli_messages.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/source_loading.h"
#include "core/utf8_sequence.h"

namespace ruleweave::cli {

// The first non-empty value decides alone: LC_ALL "C" gives English even where LANG is
// "ja_JP.UTF-8". strncmp stops at the end of a string, so a value of one character simply differs
// from "ja".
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

// The wording is scanned once and inserted values are not scanned again, so a file name that
// itself holds "{1}" comes out unchanged. A place has a single digit, so nine values are the most
// a wording can use; "{3}" with only two values stays in the text, and a value without a place is
// dropped.
std::string worded(Language language, const Wording& wording,
                   std::initializer_list<std::string_view> values) {
    const std::string_view text =
        language == Language::Japanese ? wording.japanese : wording.english;
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // "{N}": the Nth value; anything else is text.
        if (text[i] == '{' && i + 2 < text.size() && text[i + 2] == '}' && text[i + 1] >= '1' &&
            static_cast<std::size_t>(text[i + 1] - '0') <= values.size()) {
            // '1' is index 0, so "{2}" takes the second value; the test above has already kept the
            // digit within the list.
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

std::string refusalPlace(Language language, const ParseResult& parse, const TableLimits& limits,
                         bool limitsLifted) {
    const std::string line = std::to_string(parse.line);
    // Widened before 1 is added, so that the addition cannot overflow a narrower index type.
    const std::string field = std::to_string(static_cast<long long>(parse.field) + 1);
    // An empty string still fills its place, so the message ends cleanly instead of showing "{4}".
    const std::string lifted = limitsLifted ? worded(language, wording::kLimitsLifted) : "";
    switch (parse.cause) {
        case RefusalCause::Records:
            return worded(language, wording::kTooManyRecords,
                          {line, std::to_string(static_cast<long long>(parse.record) + 1),
                           std::to_string(limits.records), lifted});
        case RefusalCause::Fields:
            return worded(language, wording::kTooManyFields,
                          {line, field, std::to_string(limits.fields), lifted});
        case RefusalCause::FieldBytes:
            return worded(language, wording::kFieldTooLong,
                          {line, field, std::to_string(parse.fieldLength),
                           std::to_string(limits.fieldBytes), lifted});
        case RefusalCause::StreamText:
            // Bytes to MiB: 67108864 >> 20 is 64.
            return worded(language, wording::kStreamTooLong,
                          {std::to_string(kStreamTextLimit >> 20), lifted});
        case RefusalCause::OpenQuote:
            return worded(language, wording::kOpenQuote, {line, field});
        case RefusalCause::Memory:
            return worded(language, wording::kOutOfMemory);
        case RefusalCause::None:
            break;
    }
    return {};
}

std::string replacedCharacters(Language language, const std::string& file,
                               const ReplacedCharacters& replaced) {
    unsigned char bytes[4];
    // The length argument is evaluated before the constructor runs, so the bytes are written by
    // the time the string copies them. Four bytes hold the longest UTF-8 sequence.
    const std::string character(reinterpret_cast<const char*>(bytes),
                                encodeUtf8(replaced.first, bytes));
    char codePoint[16];
    // At least four digits, more where needed: U+00E9, U+1F600. Even eight digits fit the buffer
    // with the prefix and the final NUL.
    std::snprintf(codePoint, sizeof codePoint, "U+%04X", static_cast<unsigned>(replaced.first));
    const std::string field = std::to_string(static_cast<long long>(replaced.field) + 1);
    return worded(language,
                  replaced.count == 1 ? wording::kReplacedCharacter : wording::kReplacedCharacters,
                  {file, std::to_string(replaced.count), character, codePoint,
                   std::to_string(replaced.line), field});
}

std::string invalidUtf8Bytes(Language language, const std::string& file,
                             const ConversionResult::InvalidBytes& invalid) {
    // The singular wordings have no "{2}", but the count is still passed so that the later places
    // keep their numbers.
    return worded(language,
                  invalid.count == 1 ? wording::kInvalidUtf8Byte : wording::kInvalidUtf8Bytes,
                  {file, std::to_string(invalid.count), std::to_string(invalid.line),
                   std::to_string(static_cast<long long>(invalid.field) + 1)});
}

std::string cutAtNul(Language language, const std::string& file, std::uint64_t line) {
    return worded(language, wording::kCutAtNul, {file, std::to_string(line)});
}

std::string keptMailUnsafe(Language language, const std::string& file,
                           const ConversionResult::MailUnsafeCharacters& kept) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(kept.first.data());
    // The character arrives as UTF-8 text and is decoded only for its code point; an empty string
    // has no byte to decode.
    const CodePoint first = kept.first.empty() ? CodePoint{} : utf8At(bytes, 0, kept.first.size());
    char codePoint[16];
    std::snprintf(codePoint, sizeof codePoint, "U+%04X", static_cast<unsigned>(first.code));
    return worded(
        language, kept.count == 1 ? wording::kKeptMailUnsafe : wording::kKeptMailUnsafes,
        {file, std::to_string(kept.count), kept.first, codePoint, std::to_string(kept.line),
         std::to_string(static_cast<long long>(kept.field) + 1)});
}

std::string stillTooWide(Language language, const std::string& file, std::size_t width,
                         int fitWidth) {
    return worded(
        language, wording::kStillTooWide,
        {file, std::to_string(static_cast<unsigned long long>(width)), std::to_string(fitWidth)});
}

std::string visibleName(std::string_view name) {
    std::string shown;
    shown.reserve(name.size());
    const auto escape = [&shown](unsigned char byte) {
        static const char kDigits[] = "0123456789ABCDEF";
        shown += "\\x";
        shown += kDigits[byte >> 4];
        shown += kDigits[byte & 0x0F];
    };
    for (std::size_t i = 0; i < name.size(); ++i) {
        // Plain char may be signed, and a byte such as 0xE3 would then be negative and pass for a
        // control character below 0x20.
        const auto byte = static_cast<unsigned char>(name[i]);
        if (byte == '\n') {
            shown += "\\n";
        } else if (byte == '\r') {
            shown += "\\r";
        } else if (byte == '\t') {
            shown += "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            escape(byte);
        } else if (byte == 0xC2 && i + 1 < name.size() &&
                   static_cast<unsigned char>(name[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(name[i + 1]) <= 0x9F) {
            escape(byte);
            escape(static_cast<unsigned char>(name[++i]));
        } else {
            shown += name[i];
        }
    }
    return shown;
}

}  // namespace ruleweave::cli
