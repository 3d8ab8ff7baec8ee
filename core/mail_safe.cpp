/*
 * Walks code page 932 text a character at a time, tells which characters lie outside JIS X 0208,
 * and rewrites those that have an equivalent inside it. One classifier, isMailUnsafe, decides both
 * the verdict and the step to the next character, so counting and rewriting split a text alike.
 * The rewriting looks forms up in a table built once from the converter, which itself uses the
 * classifier to accept only codes inside the standard. What has no form passes through unchanged
 * and is counted.
 */
#include "mail_safe.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstring>
#include <unordered_map>

#include "cp932.h"

namespace ruleweave {

namespace {

// The gap from 0xA0 to 0xDF holds the half-width katakana, which are single bytes and must not
// swallow the byte after them.
bool isLead(unsigned char byte) noexcept {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// The lead bytes of JIS X 0208's rows: symbols 0x81 to 0x84, kanji 0x88 to 0x9F and 0xE0 to 0xEA.
bool isTrail(unsigned char byte) noexcept {
    return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
}

// Narrower than isLead: 0x85 to 0x87, 0xEB to 0xEF and 0xF0 to 0xFC start two-byte sequences too,
// but none in these rows.
bool isJisLead(unsigned char byte) noexcept {
    return (byte >= 0x81 && byte <= 0x84) || (byte >= 0x88 && byte <= 0x9F) ||
           (byte >= 0xE0 && byte <= 0xEA);
}

// The cells of JIS X 0208's rows that hold a character: the rows have gaps,
// which code page 932 leaves unassigned too.
class AssignedCells {
public:
    // The converter is asked about each cell once; one that decodes to U+FFFD, the replacement
    // character, stays unset and so counts as unassigned.
    AssignedCells() {
        for (unsigned lead = 0x81; lead <= 0xEA; ++lead) {
            if (!isJisLead(static_cast<unsigned char>(lead))) {
                continue;
            }
            for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
                const char two[] = {static_cast<char>(lead), static_cast<char>(trail)};
                const std::string utf8 = cp932ToUtf8(std::string_view(two, 2));
                if (utf8.find("\uFFFD") == std::string::npos) {
                    m_bits[lead << 8 | trail] = true;
                }
            }
        }
    }
    bool holds(unsigned char lead, unsigned char trail) const noexcept {
        return m_bits[static_cast<std::size_t>(lead) << 8 | trail];
    }

private:
    std::bitset<0x10000> m_bits;
};

// Lead byte high, trail byte low: 0x87 0x40 gives 0x8740. The casts keep bytes from 0x80 up from
// being sign-extended where char is signed. `two` must hold two bytes.
std::uint16_t codeOf(std::string_view two) noexcept {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(two[0]) << 8 |
                                      static_cast<unsigned char>(two[1]));
}

// Each form and its mail-safe one, in UTF-8.
struct Replacement {
    const char* form;
    const char* safe;
};

constexpr Replacement kReplacements[] = {
    {"①", "(1)"},       {"②", "(2)"},         {"③", "(3)"},         {"④", "(4)"},
    {"⑤", "(5)"},       {"⑥", "(6)"},         {"⑦", "(7)"},         {"⑧", "(8)"},
    {"⑨", "(9)"},       {"⑩", "(10)"},        {"⑪", "(11)"},        {"⑫", "(12)"},
    {"⑬", "(13)"},      {"⑭", "(14)"},        {"⑮", "(15)"},        {"⑯", "(16)"},
    {"⑰", "(17)"},      {"⑱", "(18)"},        {"⑲", "(19)"},        {"⑳", "(20)"},
    {"Ⅰ", "I"},         {"Ⅱ", "II"},          {"Ⅲ", "III"},         {"Ⅳ", "IV"},
    {"Ⅴ", "V"},         {"Ⅵ", "VI"},          {"Ⅶ", "VII"},         {"Ⅷ", "VIII"},
    {"Ⅸ", "IX"},        {"Ⅹ", "X"},           {"ⅰ", "i"},           {"ⅱ", "ii"},
    {"ⅲ", "iii"},       {"ⅳ", "iv"},          {"ⅴ", "v"},           {"ⅵ", "vi"},
    {"ⅶ", "vii"},       {"ⅷ", "viii"},        {"ⅸ", "ix"},          {"ⅹ", "x"},
    {"㍉", "ミリ"},     {"㌔", "キロ"},       {"㌢", "センチ"},     {"㍍", "メートル"},
    {"㌘", "グラム"},   {"㌧", "トン"},       {"㌃", "アール"},     {"㌶", "ヘクタール"},
    {"㍑", "リットル"}, {"㍗", "ワット"},     {"㌍", "カロリー"},   {"㌦", "ドル"},
    {"㌣", "セント"},   {"㌫", "パーセント"}, {"㍊", "ミリバール"}, {"㌻", "ページ"},
    {"㎜", "mm"},       {"㎝", "cm"},         {"㎞", "km"},         {"㎎", "mg"},
    {"㎏", "kg"},       {"㏄", "cc"},         {"㎡", "m2"},         {"㍻", "平成"},
    {"㍼", "昭和"},     {"㍽", "大正"},       {"㍾", "明治"},       {"〝", "“"},
    {"〟", "”"},        {"№", "No."},         {"㏍", "K.K."},       {"℡", "TEL"},
    {"㊤", "(上)"},     {"㊥", "(中)"},       {"㊦", "(下)"},       {"㊧", "(左)"},
    {"㊨", "(右)"},     {"㈱", "(株)"},       {"㈲", "(有)"},       {"㈹", "(代)"},
    {"∑", "Σ"},         {"￤", "｜"},         {"＇", "'"},          {"＂", "\""},
};

// The half-width katakana 0xA1 to 0xDF, full-width, in order.
constexpr const char* kFullWidthKana[] = {
    "。", "「", "」", "、", "・", "ヲ", "ァ", "ィ", "ゥ", "ェ", "ォ", "ャ", "ュ", "ョ", "ッ", "ー",
    "ア", "イ", "ウ", "エ", "オ", "カ", "キ", "ク", "ケ", "コ", "サ", "シ", "ス", "セ", "ソ", "タ",
    "チ", "ツ", "テ", "ト", "ナ", "ニ", "ヌ", "ネ", "ノ", "ハ", "ヒ", "フ", "ヘ", "ホ", "マ", "ミ",
    "ム", "メ", "モ", "ヤ", "ユ", "ヨ", "ラ", "リ", "ル", "レ", "ロ", "ワ", "ン", "゛", "゜",
};

constexpr unsigned char kVoicedMark = 0xDE;      // ﾞ
constexpr unsigned char kSemiVoicedMark = 0xDF;  // ﾟ

class MailSafeTable {
public:
    // Each two-byte character outside JIS X 0208 that has a safe form, by
    // its code: whichever of NEC's and IBM's codes it has, its character
    // decides. A duplicate of a JIS X 0208 symbol (≒ in NEC's row, ∵ in
    // IBM's) encodes back to the JIS code.
    MailSafeTable() {
        std::unordered_map<std::string, std::string> byCharacter;
        for (const Replacement& replacement : kReplacements) {
            byCharacter.emplace(replacement.form, utf8ToCp932(replacement.safe).bytes);
        }
        // The user-defined leads 0xF0 to 0xF9 are not walked, so their characters have no form and
        // mailSafeText keeps them.
        for (const unsigned char lead : {0x87, 0xED, 0xEE, 0xFA, 0xFB, 0xFC}) {
            for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
                if (trail == 0x7F) {
                    continue;
                }
                const char two[] = {static_cast<char>(lead), static_cast<char>(trail)};
                const std::string_view character(two, 2);
                const std::string utf8 = cp932ToUtf8(character);
                // The named forms come first; only a character without one is tried by encoding it
                // back.
                if (const auto named = byCharacter.find(utf8); named != byCharacter.end()) {
                    m_forms.emplace(codeOf(character), named->second);
                    continue;
                }
                const std::string again = utf8ToCp932(utf8).bytes;
                std::size_t length = 0;
                // Encoding back helps only when it lands on another code inside JIS X 0208. An
                // extension kanji that returns to an extension code fails this test and gets no
                // entry.
                if (again.size() == 2 && !isMailUnsafe(again, 0, length)) {
                    m_forms.emplace(codeOf(character), again);
                }
            }
        }
        for (std::size_t kana = 0; kana < m_kana.size(); ++kana) {
            m_kana[kana] = utf8ToCp932(kFullWidthKana[kana]).bytes;
        }
    }

    // The safe form of a two-byte character outside JIS X 0208, if it has one.
    const std::string* safeForm(std::string_view two) const {
        const auto found = m_forms.find(codeOf(two));
        return found != m_forms.end() ? &found->second : nullptr;
    }

    // Half-width `kana` full-width, joined to the voiced mark `mark` where it
    // takes one (0 for none); whether the mark was joined.
    bool appendKana(unsigned char kana, unsigned char mark, std::string& out) const {
        // `kana` must be 0xA1 to 0xDF, the range of the array. For ｶﾞ, 0xB6 picks entry 21, カ
        // (0x83 0x4A), and the mark 0xDE raises its second byte to 0x4B, ガ.
        std::string full = m_kana[kana - 0xA1];
        const bool voicedRow = (kana >= 0xB6 && kana <= 0xC4) || (kana >= 0xCA && kana <= 0xCE);
        const bool semiVoicedRow = kana >= 0xCA && kana <= 0xCE;
        bool joined = false;
        if (mark == kVoicedMark && voicedRow) {
            // ガ follows カ, バ follows ハ: the voiced kana is the next code.
            full[1] = static_cast<char>(full[1] + 1);
            joined = true;
        } else if (mark == kSemiVoicedMark && semiVoicedRow) {
            // The semi-voiced kana comes after the voiced one: ハ is 0x83 0x6E, バ 0x6F, パ 0x70.
            full[1] = static_cast<char>(full[1] + 2);
            joined = true;
        } else if (mark == kVoicedMark && kana == 0xB3) {
            // ヴ does not follow ウ in the code page, so it can't be reached by adding one.
            full = "\x83\x94";  // ヴ
            joined = true;
        }
        out += full;
        return joined;
    }

private:
    std::unordered_map<std::uint16_t, std::string> m_forms;
    std::array<std::string, 0xDF - 0xA1 + 1> m_kana;
};

void noteKept(std::string_view cp932, std::size_t at, std::size_t length, std::uint64_t place,
              MailUnsafe& kept) {
    // Only the first character kept is decoded. `place` is apart from `at` because a caller that
    // rewrites the text reports a position in its output.
    if (kept.count++ == 0) {
        kept.first = cp932ToUtf8(cp932.substr(at, length));
        kept.firstAt = place;
    }
}

}  // namespace

// `at` must be inside the text and at the start of a character. `length` is set to 1 or 2 on every
// path, so a loop stepping by it always moves on.
bool isMailUnsafe(std::string_view cp932, std::size_t at, std::size_t& length) noexcept {
    const auto byte = static_cast<unsigned char>(cp932[at]);
    if (byte < 0x80) {
        length = 1;
        return false;
    }
    // At the end of the text the trail is 0, which isTrail refuses, so a cut-off lead byte counts
    // as one unsafe byte.
    const auto trail = at + 1 < cp932.size() ? static_cast<unsigned char>(cp932[at + 1]) : 0;
    if (isLead(byte) && isTrail(trail)) {
        // Built on the first two-byte character met and shared by later calls.
        static const AssignedCells assigned;
        length = 2;
        return !isJisLead(byte) || !assigned.holds(byte, trail);
    }
    // Half-width katakana, a lone lead byte, or a byte that starts nothing.
    length = 1;
    return true;
}

MailUnsafe mailUnsafeIn(std::string_view cp932) {
    MailUnsafe unsafe;
    std::size_t length = 1;
    // Stepping by whole characters keeps a trail byte in the ASCII range from being taken for a
    // character: ソ is 0x83 0x5C, and its second byte is no backslash.
    for (std::size_t at = 0; at < cp932.size(); at += length) {
        if (static_cast<unsigned char>(cp932[at]) < 0x80) {
            length = 1;
            continue;
        }
        if (isMailUnsafe(cp932, at, length)) {
            noteKept(cp932, at, length, at, unsafe);
        }
    }
    return unsafe;
}

std::string mailSafeText(std::string_view cp932, MailUnsafe& kept) {
    static const MailSafeTable table;
    kept = {};
    std::string safe;
    safe.reserve(cp932.size() + cp932.size() / 8);
    std::size_t length = 1;
    for (std::size_t at = 0; at < cp932.size(); at += length) {
        const auto byte = static_cast<unsigned char>(cp932[at]);
        if (!isMailUnsafe(cp932, at, length)) {
            safe.append(cp932, at, length);
            continue;
        }
        if (byte >= 0xA1 && byte <= 0xDF) {
            // The next byte may be anything; appendKana joins only the two sound marks.
            const auto next = at + 1 < cp932.size() ? static_cast<unsigned char>(cp932[at + 1]) : 0;
            if (table.appendKana(byte, next, safe)) {
                // The mark went into the kana, so it is stepped over. A mark that doesn't join, as
                // in ｱﾞ, is met on the next round and written as a full-width mark of its own.
                length = 2;
            }
            continue;
        }
        if (length == 2) {
            if (const std::string* form = table.safeForm(cp932.substr(at, 2))) {
                safe += *form;
                continue;
            }
        }
        // Noted before the append, while safe.size() is still where the character will start in
        // the returned text.
        noteKept(cp932, at, length, safe.size(), kept);
        safe.append(cp932, at, length);
    }
    return safe;
}

LookAlikeForms mailSafeForms() {
    LookAlikeForms forms;
    // Only the other form of each pair is noted, never the standard one, which is the condition
    // under which LookAlikeForms::restore replaces. The yen sign and the em dash are left out, so
    // a backslash and U+2015 stay as they are.
    forms.note("\u301C\u2212\u2016\u00A2\u00A3\u00AC");
    return forms;
}

}  // namespace ruleweave
