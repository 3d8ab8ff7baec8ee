#include "number_rule.h"

#include <cstddef>
#include <initializer_list>

#include "cell_text.h"

namespace ruleweave {

namespace {

// One character as each code writes it; an empty form is none in that code.
struct Character {
    std::string_view cp932;
    std::string_view utf8;
};

using Characters = std::initializer_list<Character>;

const Characters kSpaces = {{" ", " "}, {"\x81\x40", "\xE3\x80\x80"}};
const Characters kSeparators = {{",", ","}, {"\x81\x43", "\xEF\xBC\x8C"}};
const Characters kPoints = {{".", "."}, {"\x81\x44", "\xEF\xBC\x8E"}};
// + - ＋ − ▲ △; code page 932 has one minus sign for U+2212 and U+FF0D.
const Characters kSigns = {{"+", "+"},
                           {"-", "-"},
                           {"\x81\x7B", "\xEF\xBC\x8B"},
                           {"\x81\x7C", "\xE2\x88\x92"},
                           {"", "\xEF\xBC\x8D"},
                           {"\x81\xA3", "\xE2\x96\xB2"},
                           {"\x81\xA2", "\xE2\x96\xB3"}};
// ¥ ￥ $ €; code page 932 has no euro sign.
const Characters kCurrencies = {
    {"\\", "\\"}, {"", "\xC2\xA5"}, {"\x81\x8F", "\xEF\xBF\xA5"}, {"$", "$"}, {"", "\xE2\x82\xAC"}};
const Characters kYen = {{"\x89\x7E", "\xE5\x86\x86"}};
const Characters kPercents = {{"%", "%"}, {"\x81\x93", "\xEF\xBC\x85"}};
const Characters kOpenings = {{"(", "("}, {"\x81\x69", "\xEF\xBC\x88"}};
const Characters kClosings = {{")", ")"}, {"\x81\x6A", "\xEF\xBC\x89"}};
const Characters kSlashes = {{"/", "/"}, {"\x81\x5E", "\xEF\xBC\x8F"}};
const Characters kHyphens = {{"-", "-"}};
const Characters kColons = {{":", ":"}, {"\x81\x46", "\xEF\xBC\x9A"}};
const Characters kYear = {{"\x94\x4E", "\xE5\xB9\xB4"}};
const Characters kMonth = {{"\x8C\x8E", "\xE6\x9C\x88"}};
const Characters kDay = {{"\x93\xFA", "\xE6\x97\xA5"}};

// Reads a cell's text from its start, a character at a time. Every form is
// matched whole at a character's start, so no second byte of a double-byte
// character is ever taken for a character of its own.
class Reading {
public:
    Reading(std::string_view text, TextCode code) : m_text(text), m_code(code) {}

    bool atEnd() const { return m_at == m_text.size(); }

    bool take(const Characters& characters) {
        if (atEnd()) {
            return false;
        }
        const char next = m_text[m_at];
        for (const Character& character : characters) {
            const std::string_view form =
                m_code == TextCode::Cp932 ? character.cp932 : character.utf8;
            if (!form.empty() && form.front() == next && m_text.substr(m_at, form.size()) == form) {
                m_at += form.size();
                return true;
            }
        }
        return false;
    }

    void skipSpaces() {
        while (take(kSpaces)) {
        }
    }

    // Up to `most` digits, half-width or full-width; how many, and the value
    // of the first four of them (a year, a month, a day).
    int digits(int most, int* value = nullptr) {
        int count = 0;
        int number = 0;
        while (count < most) {
            const int digit = nextDigit();
            if (digit < 0) {
                break;
            }
            if (count < 4) {
                number = number * 10 + digit;
            }
            ++count;
        }
        if (value != nullptr) {
            *value = number;
        }
        return count;
    }

    bool atDigit() const { return digitAt(m_at).value >= 0; }

private:
    struct Digit {
        int value;
        std::size_t length;
    };

    Digit digitAt(std::size_t at) const {
        const std::string_view rest = m_text.substr(at);
        if (!rest.empty() && rest[0] >= '0' && rest[0] <= '9') {
            return {rest[0] - '0', 1};
        }
        // ０ to ９: 82 4F to 82 58 in code page 932, EF BC 90 to EF BC 99 in UTF-8.
        const auto byte = [&rest](std::size_t i) { return static_cast<unsigned char>(rest[i]); };
        if (m_code == TextCode::Cp932 && rest.size() >= 2 && byte(0) == 0x82 && byte(1) >= 0x4F &&
            byte(1) <= 0x58) {
            return {byte(1) - 0x4F, 2};
        }
        if (m_code == TextCode::Utf8 && rest.size() >= 3 && byte(0) == 0xEF && byte(1) == 0xBC &&
            byte(2) >= 0x90 && byte(2) <= 0x99) {
            return {byte(2) - 0x90, 3};
        }
        return {-1, 0};
    }

    int nextDigit() {
        const Digit digit = digitAt(m_at);
        m_at += digit.length;
        return digit.value;
    }

    std::string_view m_text;
    TextCode m_code;
    std::size_t m_at = 0;
};

// Digits, in groups of three after thousands separators, then a decimal
// point and digits or neither.
bool readAmount(Reading& reading) {
    const int leading = reading.digits(1 << 20);
    if (leading == 0) {
        return false;
    }
    while (reading.take(kSeparators)) {
        if (leading > 3 || reading.digits(3) != 3 || reading.atDigit()) {
            return false;
        }
    }
    if (reading.take(kPoints)) {
        return reading.digits(1 << 20) > 0;
    }
    return true;
}

// An amount in parentheses, a negative: "(1,234)", "(¥500)", "(5%)".
bool readInParentheses(Reading& reading) {
    reading.skipSpaces();
    const bool currency = reading.take(kCurrencies);
    reading.skipSpaces();
    if (!readAmount(reading)) {
        return false;
    }
    reading.skipSpaces();
    if (!currency && !reading.take(kYen)) {
        reading.take(kPercents);
    }
    reading.skipSpaces();
    return reading.take(kClosings);
}

// A sign and a currency sign in either order, the amount, then 円 or %.
bool readSignedAmount(Reading& reading) {
    bool sign = reading.take(kSigns);
    reading.skipSpaces();
    const bool currency = reading.take(kCurrencies);
    reading.skipSpaces();
    if (!sign && currency) {
        sign = reading.take(kSigns);
        reading.skipSpaces();
    }
    if (!readAmount(reading)) {
        return false;
    }
    reading.skipSpaces();
    if (!currency && !reading.take(kYen)) {
        reading.take(kPercents);
    }
    return true;
}

bool isAmount(std::string_view text, TextCode code) {
    Reading reading(text, code);
    reading.skipSpaces();
    const bool read =
        reading.take(kOpenings) ? readInParentheses(reading) : readSignedAmount(reading);
    reading.skipSpaces();
    return read && reading.atEnd();
}

bool isMonth(int month) {
    return month >= 1 && month <= 12;
}

bool isDay(int day) {
    return day >= 1 && day <= 31;
}

// 2025/04/10, 2025/4/10, 2025-04-10, 4/10, 2025年4月10日, 2025年4月, 4月10日.
bool readDate(Reading& reading) {
    int first = 0;
    const int firstDigits = reading.digits(4, &first);
    if (firstDigits == 0) {
        return false;
    }
    int month = 0;
    int day = 0;
    if (reading.take(kYear)) {
        if (firstDigits != 4 || reading.digits(2, &month) == 0 || !isMonth(month) ||
            !reading.take(kMonth)) {
            return false;
        }
        if (!reading.atDigit()) {
            return true;
        }
        return reading.digits(2, &day) > 0 && isDay(day) && reading.take(kDay);
    }
    if (reading.take(kMonth)) {
        return firstDigits <= 2 && isMonth(first) && reading.digits(2, &day) > 0 && isDay(day) &&
               reading.take(kDay);
    }
    // The ISO form has two digits in each of its month and day.
    if (reading.take(kHyphens)) {
        return firstDigits == 4 && reading.digits(2, &month) == 2 && isMonth(month) &&
               reading.take(kHyphens) && reading.digits(2, &day) == 2 && isDay(day);
    }
    int second = 0;
    if (!reading.take(kSlashes) || reading.digits(2, &second) == 0) {
        return false;
    }
    if (firstDigits <= 2) {
        // Month and day.
        return isMonth(first) && isDay(second);
    }
    return firstDigits == 4 && isMonth(second) && reading.take(kSlashes) &&
           reading.digits(2, &day) > 0 && isDay(day);
}

// 9:30, 12:30:45: minutes and seconds of two digits, below 60.
bool readTime(Reading& reading) {
    if (reading.digits(2) == 0) {
        return false;
    }
    for (int part = 0; part < 2; ++part) {
        int value = 0;
        if (!reading.take(kColons)) {
            return part > 0;
        }
        if (reading.digits(2, &value) != 2 || value > 59) {
            return false;
        }
    }
    return true;
}

bool isDateOrTime(std::string_view text, TextCode code) {
    Reading date(text, code);
    date.skipSpaces();
    if (readDate(date) && !date.atDigit()) {
        Reading withTime = date;
        withTime.skipSpaces();
        if (withTime.atEnd()) {
            return true;
        }
        if (readTime(withTime)) {
            withTime.skipSpaces();
            return withTime.atEnd();
        }
        return false;
    }
    Reading time(text, code);
    time.skipSpaces();
    if (!readTime(time)) {
        return false;
    }
    time.skipSpaces();
    return time.atEnd();
}

// Whether a number may start with the byte that starts the text (after its
// spaces, or the space itself): a digit, a sign, a currency sign, a
// parenthesis, or the first byte of a full-width form or of − ▲ △ ¥ €. Most
// text is told from numbers by this byte alone.
bool mayStartNumber(std::string_view text, TextCode code) {
    if (text.empty()) {
        return false;
    }
    const auto first = static_cast<unsigned char>(text.front());
    if ((first >= '0' && first <= '9') || first == '+' || first == '-' || first == '\\' ||
        first == '$' || first == '(' || first == ' ') {
        return true;
    }
    if (code == TextCode::Cp932) {
        return first == 0x81 || first == 0x82;
    }
    return first == 0xC2 || first == 0xE2 || first == 0xE3 || first == 0xEF;
}

}  // namespace

bool isJapaneseNumber(std::string_view text, TextCode code) noexcept {
    if (!mayStartNumber(text, code)) {
        return false;
    }
    return isAmount(text, code) || isDateOrTime(text, code);
}

bool isNumberText(std::string_view text, NumberRule rule, TextCode code) noexcept {
    if (text.empty() || rule == NumberRule::Plain) {
        return IsNumericText(text);
    }
    return isJapaneseNumber(text, code);
}

}  // namespace ruleweave
