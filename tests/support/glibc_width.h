#pragma once

// glibc's wcwidth in the C.UTF-8 locale: the reference the terminal layout's
// widths are held against, as terminals that draw ambiguous characters
// narrow count them.

#include <gtest/gtest.h>
#include <wchar.h>

#include <clocale>
#include <cstdlib>
#include <string>

namespace ruleweave::test {

// Switches LC_CTYPE to C.UTF-8 for as long as it lives.
class Utf8Locale {
public:
    Utf8Locale() : m_previous(std::setlocale(LC_CTYPE, nullptr)) {
        m_available = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
    }
    ~Utf8Locale() { std::setlocale(LC_CTYPE, m_previous.c_str()); }
    Utf8Locale(const Utf8Locale&) = delete;
    Utf8Locale& operator=(const Utf8Locale&) = delete;
    bool available() const { return m_available; }

private:
    std::string m_previous;
    bool m_available = false;
};

// The wide characters of UTF-8 text, as mbstowcs decodes it under a Utf8Locale.
inline std::wstring wideCharacters(const std::string& utf8) {
    std::wstring text(utf8.size() + 1, L'\0');
    const std::size_t length = std::mbstowcs(text.data(), utf8.c_str(), text.size());
    EXPECT_NE(length, static_cast<std::size_t>(-1)) << utf8;
    text.resize(length == static_cast<std::size_t>(-1) ? 0 : length);
    return text;
}

// The columns of a printed line, the sum of wcwidth over its characters, with
// those `wide(character)` names two columns instead (the ambiguous ones of a
// terminal that draws them wide). Every character must be printable.
template <typename Wide>
int glibcColumns(const std::string& utf8, Wide wide) {
    int columns = 0;
    for (const wchar_t character : wideCharacters(utf8)) {
        const int width = ::wcwidth(character);
        EXPECT_GE(width, 0) << utf8;
        columns += wide(character) ? 2 : width;
    }
    return columns;
}

inline int glibcColumns(const std::string& utf8) {
    return glibcColumns(utf8, [](wchar_t) { return false; });
}

}  // namespace ruleweave::test
