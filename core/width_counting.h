#pragma once

#include <cstddef>
#include <string_view>

#include "east_asian_width.h"
#include "look_alikes.h"
#include "text_code.h"
#include "visible_controls.h"

namespace ruleweave {

// How a layout counts widths: the desktop layout counts Shift_JIS bytes, the
// terminal layout the columns a terminal draws for the text as printed. Both
// count the text in the code it is held in, code page 932 unless told.
class WidthCounting {
public:
    static WidthCounting bytes() { return WidthCounting(false, AmbiguousWidth::Narrow); }
    static WidthCounting terminalColumns(AmbiguousWidth ambiguous) {
        return WidthCounting(true, ambiguous);
    }
    // The same counting, of text held in `code`.
    WidthCounting of(TextCode code) const noexcept {
        WidthCounting counting = *this;
        counting.m_code = code;
        return counting;
    }
    TextCode code() const noexcept { return m_code; }
    // The same counting, with control characters counted at the width of
    // the caret forms they are shown in (visible_controls.h).
    WidthCounting showingControls() const noexcept {
        WidthCounting counting = *this;
        counting.m_showsControls = true;
        return counting;
    }
    bool showsControls() const noexcept { return m_showsControls; }

    // The width of a cell's text; `forms` are the look-alike forms its output
    // restores. UTF-8 text counts as the bytes code page 932 would write it
    // in, or as the columns a terminal draws.
    std::size_t of(std::string_view text, const LookAlikeForms& forms) const {
        return m_showsControls
                   ? ofCharacters(text, forms) + shownControlsOf(text, m_code).extraWidth
                   : ofCharacters(text, forms);
    }
    // The same, counting control characters as they are, not as they are
    // shown: for a writer that has found what showing them adds.
    std::size_t ofCharacters(std::string_view text, const LookAlikeForms& forms) const {
        // Code page 932 bytes counted: a text is as wide as it is long. Every
        // cell of the desktop layout asks, so no call is made for it.
        if (!m_terminal && m_code == TextCode::Cp932) {
            return text.size();
        }
        return ofLookedAtCharacters(text, forms);
    }
    // The most `text` can take, from its length alone: a byte of code page
    // 932 is never printed wider than a column, or two with ambiguous
    // characters wide; no character of UTF-8 is wider than its bytes, in
    // either count. Shown controls add what their caret forms add.
    std::size_t atMost(std::string_view text) const noexcept {
        const bool wideBytes =
            m_terminal && m_ambiguous == AmbiguousWidth::Wide && m_code == TextCode::Cp932;
        const std::size_t most = wideBytes ? 2 * text.size() : text.size();
        return m_showsControls && mayHoldControls(text, m_code)
                   ? most + countShownControls(text, m_code).extraWidth
                   : most;
    }
    // The same from the length alone, shown controls taking two a byte.
    std::size_t atMostUnseen(std::size_t size) const noexcept {
        const bool wideBytes =
            m_terminal && m_ambiguous == AmbiguousWidth::Wide && m_code == TextCode::Cp932;
        return wideBytes || m_showsControls ? 2 * size : size;
    }
    // The same for a text known to hold no control character.
    std::size_t atMostUnseenShowingNone(std::size_t size) const noexcept {
        const bool wideBytes =
            m_terminal && m_ambiguous == AmbiguousWidth::Wide && m_code == TextCode::Cp932;
        return wideBytes ? 2 * size : size;
    }
    bool countsColumns() const noexcept { return m_terminal; }
    AmbiguousWidth ambiguous() const noexcept { return m_ambiguous; }

private:
    // The same, where the characters must be looked at.
    std::size_t ofLookedAtCharacters(std::string_view text, const LookAlikeForms& forms) const;

    WidthCounting(bool terminal, AmbiguousWidth ambiguous)
        : m_terminal(terminal), m_ambiguous(ambiguous) {}

    bool m_terminal;
    AmbiguousWidth m_ambiguous;
    TextCode m_code = TextCode::Cp932;
    bool m_showsControls = false;
};

}  // namespace ruleweave
