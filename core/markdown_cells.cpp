#include "markdown_cells.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "cp932.h"
#include "utf8_sequence.h"
#include "visible_controls.h"

namespace ruleweave {

namespace {

bool isAsciiPunctuation(char32_t c) noexcept {
    return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') ||
           (c >= '{' && c <= '~');
}

bool isAsciiLetter(char c) noexcept {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isAsciiAlphanumeric(char c) noexcept {
    return isAsciiLetter(c) || (c >= '0' && c <= '9');
}

// How the character beside a run of *, _ or ~ counts for the emphasis rules.
// Beyond ASCII, only scripts known to be letters and the known spaces are
// sure; anything else may be punctuation or not, and both are tried.
enum class Side { Space, Punctuation, Other, Unsure };

Side sideOf(char32_t c) noexcept {
    if (c == ' ' || c == '\t' || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
        c == 0x202F || c == 0x205F || c == 0x3000) {
        return Side::Space;
    }
    if (c < 0x80) {
        return isAsciiPunctuation(c) ? Side::Punctuation : Side::Other;
    }
    const bool letter = (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7) ||
                        (c >= 0x3041 && c <= 0x3096) || (c >= 0x30A1 && c <= 0x30FA) ||
                        (c >= 0x30FC && c <= 0x30FF) || (c >= 0x3400 && c <= 0x4DBF) ||
                        (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7A3) ||
                        (c >= 0xFF10 && c <= 0xFF19) || (c >= 0xFF21 && c <= 0xFF3A) ||
                        (c >= 0xFF41 && c <= 0xFF5A) || (c >= 0xFF66 && c <= 0xFF9F);
    return letter ? Side::Other : Side::Unsure;
}

// Whether a run of `marker` between `before` and `after` may open or close
// emphasis (or, for ~, strikethrough), as CommonMark's flanking rules say.
bool mayDelimit(char marker, Side before, Side after) noexcept {
    for (const Side p : {Side::Punctuation, Side::Other}) {
        for (const Side n : {Side::Punctuation, Side::Other}) {
            const Side b = before == Side::Unsure ? p : before;
            const Side a = after == Side::Unsure ? n : after;
            const bool left = a != Side::Space && (a != Side::Punctuation || b == Side::Space ||
                                                   b == Side::Punctuation);
            const bool right = b != Side::Space && (b != Side::Punctuation || a == Side::Space ||
                                                    a == Side::Punctuation);
            const bool opens = marker == '_' ? left && (!right || b == Side::Punctuation) : left;
            const bool closes = marker == '_' ? right && (!left || a == Side::Punctuation) : right;
            if (opens || closes) {
                return true;
            }
        }
    }
    return false;
}

// An entity or numeric character reference starts at `at` ("&amp;", "&#35;",
// "&#x23;"), which a renderer would turn into its character.
bool startsReference(std::string_view text, std::size_t at) noexcept {
    std::size_t i = at + 1;
    std::size_t digits = 0;
    if (i < text.size() && text[i] == '#') {
        ++i;
        const bool hex = i < text.size() && (text[i] == 'x' || text[i] == 'X');
        i += hex ? 1 : 0;
        while (i < text.size() && (hex ? std::isxdigit(static_cast<unsigned char>(text[i]))
                                       : (text[i] >= '0' && text[i] <= '9'))) {
            ++i;
            ++digits;
        }
        return digits > 0 && digits <= (hex ? 6u : 7u) && i < text.size() && text[i] == ';';
    }
    if (i >= text.size() || !isAsciiLetter(text[i])) {
        return false;
    }
    while (i < text.size() && isAsciiAlphanumeric(text[i])) {
        ++i;
    }
    return i < text.size() && text[i] == ';';
}

// A cell's text, UTF-8 with line feeds where "<br>" goes, and which of its
// ASCII bytes take a backslash.
class Escapes {
public:
    explicit Escapes(std::string_view text) : m_text(text), m_escaped(text.size(), false) {
        markAlways();
        markDelimiterRuns();
        markCodeSpans();
        markLinks();
        defuseAutolinks();
    }

    void appendTo(std::string& out) const {
        for (std::size_t at = 0; at < m_text.size(); ++at) {
            if (m_text[at] == '\n') {
                out += "<br>";
                continue;
            }
            if (m_escaped[at]) {
                out += '\\';
            }
            out += m_text[at];
        }
    }

private:
    // The character before byte `at`, and the one from `at`; the edges of
    // the cell count as spaces, a line break as the "<br>" it is written as.
    char32_t before(std::size_t at) const noexcept {
        if (at == 0) {
            return ' ';
        }
        std::size_t start = at - 1;
        while (start > 0 && (static_cast<unsigned char>(m_text[start]) & 0xC0) == 0x80) {
            --start;
        }
        return m_text[start] == '\n' ? U'>' : characterAt(start);
    }
    char32_t from(std::size_t at) const noexcept {
        if (at >= m_text.size()) {
            return ' ';
        }
        return m_text[at] == '\n' ? U'<' : characterAt(at);
    }
    char32_t characterAt(std::size_t at) const noexcept {
        const CodePoint c =
            utf8At(reinterpret_cast<const unsigned char*>(m_text.data()), at, m_text.size());
        return c.length == 0 ? static_cast<unsigned char>(m_text[at]) : c.code;
    }

    // "|" ends a cell wherever it is; a backslash escapes the ASCII
    // punctuation after it; "<" before a letter, "/", "!" or "?" starts a tag,
    // a comment or an autolink; "&" starts a reference.
    void markAlways() {
        for (std::size_t at = 0; at < m_text.size(); ++at) {
            const char c = m_text[at];
            const char32_t next = from(at + 1);
            m_escaped[at] = c == '|' || (c == '\\' && isAsciiPunctuation(next)) ||
                            (c == '<' && next < 0x80 &&
                             (isAsciiLetter(static_cast<char>(next)) || next == '/' ||
                              next == '!' || next == '?')) ||
                            (c == '&' && startsReference(m_text, at));
        }
    }

    // Runs of *, _ and ~ that may open or close emphasis or strikethrough.
    void markDelimiterRuns() {
        for (std::size_t at = 0; at < m_text.size();) {
            const char c = m_text[at];
            if (c != '*' && c != '_' && c != '~') {
                ++at;
                continue;
            }
            std::size_t end = at;
            while (end < m_text.size() && m_text[end] == c) {
                ++end;
            }
            if (mayDelimit(c, sideOf(before(at)), sideOf(from(end)))) {
                mark(at, end);
            }
            at = end;
        }
    }

    // Backticks, where there are two runs of them: a run opens a code span
    // that the next run of its length closes, and an escaped backtick still
    // closes one. A single run is text.
    void markCodeSpans() {
        int runs = 0;
        for (std::size_t at = 0; at < m_text.size(); ++at) {
            runs += m_text[at] == '`' && (at == 0 || m_text[at - 1] != '`') ? 1 : 0;
        }
        if (runs < 2) {
            return;
        }
        for (std::size_t at = 0; at < m_text.size(); ++at) {
            if (m_text[at] == '`') {
                m_escaped[at] = true;
            }
        }
    }

    // Brackets make a link only with "](" (no cell holds a reference's
    // definition): where one is, every bracket is escaped.
    void markLinks() {
        if (m_text.find("](") == std::string_view::npos) {
            return;
        }
        for (std::size_t at = 0; at < m_text.size(); ++at) {
            if (m_text[at] == '[' || m_text[at] == ']') {
                m_escaped[at] = true;
            }
        }
    }

    // GitHub's autolinks take "http://..." and "www...." up to a space or "<"
    // as they are written, backslashes and all. Where a backslash falls in
    // one, the address is kept from being linked, by escaping its ":" or the
    // "." after "www": then every renderer shows the same characters.
    void defuseAutolinks() {
        for (std::size_t at = 0; at < m_text.size(); ++at) {
            std::size_t start = at;
            std::size_t defuse = std::string_view::npos;
            if (m_text.compare(at, 3, "://") == 0) {
                while (start > 0 && isAsciiLetter(m_text[start - 1])) {
                    --start;
                }
                defuse = at;
            } else if (at + 4 <= m_text.size() && (m_text[at] | 0x20) == 'w' &&
                       (m_text[at + 1] | 0x20) == 'w' && (m_text[at + 2] | 0x20) == 'w' &&
                       m_text[at + 3] == '.') {
                defuse = at + 3;
            } else {
                continue;
            }
            std::size_t end = at;
            // The linker stops at ASCII white space only, not at "　".
            while (end < m_text.size() && m_text[end] != ' ' && m_text[end] != '\t' &&
                   m_text[end] != '<' && m_text[end] != '\n') {
                ++end;
            }
            // The backslash of an escaped "<" right after the address would be
            // the address's last character.
            if (end < m_text.size() && m_text[end] == '<') {
                ++end;
            }
            for (std::size_t i = start; i < end; ++i) {
                // "\|" is taken by the table before any link is looked for.
                if (m_escaped[i] && m_text[i] != '|') {
                    m_escaped[defuse] = true;
                    break;
                }
            }
        }
    }

    void mark(std::size_t start, std::size_t end) {
        for (std::size_t at = start; at < end; ++at) {
            m_escaped[at] = true;
        }
    }

    std::string_view m_text;
    std::vector<bool> m_escaped;
};

}  // namespace

void appendMarkdownCell(std::string_view text, TextCode code, const LookAlikeForms& forms,
                        bool showControls, std::string& out) {
    // Escaped as UTF-8, where no byte of a character beyond ASCII is one of
    // the markup bytes, and after the look-alikes are given back, so that
    // ¥ never turns an escape into a yen sign.
    std::string converted;
    if (code == TextCode::Cp932) {
        appendCp932AsUtf8(text, converted);
        forms.restore(converted);
        text = converted;
    }
    // Controls in their caret forms, each line of the cell on its own: the
    // line feeds between them are the cell's "<br>".
    std::string shown;
    if (showControls && shownControlsOf(text, TextCode::Utf8).any()) {
        for (std::size_t start = 0; start <= text.size();) {
            const std::size_t end = std::min(text.find('\n', start), text.size());
            appendShowingControls(text.substr(start, end - start), TextCode::Utf8, shown);
            if (end < text.size()) {
                shown += '\n';
            }
            start = end + 1;
        }
        text = shown;
    }
    out += "| ";
    Escapes(text).appendTo(out);
    out += ' ';
}

}  // namespace ruleweave
