#pragma once

#include <cstring>
#include <string_view>

#include "conversion_state.h"

namespace ruleweave {

// A source text handed over a piece at a time, for readers that pass over it
// in order: each piece is whole lines, ending with a line feed, and an empty
// piece ends the text.
class TextPieces {
public:
    virtual std::string_view next() = 0;
    // Starts the pieces again at the beginning of the text.
    virtual void rewind() = 0;

protected:
    ~TextPieces() = default;
};

// The loader's whole source text, as a single piece.
class WholeText final : public TextPieces {
public:
    explicit WholeText(const ConversionState& state)
        : m_text(state.SourceText ? state.SourceText.get() : "") {}

    std::string_view next() override {
        const bool given = m_given;
        m_given = true;
        return given ? std::string_view() : m_text;
    }
    void rewind() override { m_given = false; }

private:
    std::string_view m_text;
    bool m_given = false;
};

}  // namespace ruleweave
