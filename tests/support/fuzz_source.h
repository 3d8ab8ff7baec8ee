#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "core/conversion_state.h"
#include "tests/support/grid/grid_state.h"

// The fuzzer's bytes as a loader leaves a text: cut at the first NUL and
// ended with a line feed.
inline std::string loadedText(std::string_view bytes) {
    std::string text(bytes.substr(0, bytes.find('\0')));
    if (text.empty() || text.back() != '\n') {
        text += '\n';
    }
    return text;
}

// Gives `state` the source text `text`, drawn in `lineType`, as a conversion starts.
inline void loadSource(ruleweave::ConversionState& state, std::string_view text, int lineType) {
    state.LineType = lineType;
    state.SourceText = std::make_unique<char[]>(text.size() + 1);
    std::memcpy(state.SourceText.get(), text.data(), text.size());
}

// The same on an emptied grid.
inline void loadSource(ruleweave::test::GridState& state, std::string_view text, int lineType) {
    state.ClearCells();
    loadSource(static_cast<ruleweave::ConversionState&>(state), text, lineType);
}
