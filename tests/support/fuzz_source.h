#pragma once

#include <cstring>
#include <memory>
#include <string_view>

#include "core/conversion_state.h"

// Gives `state` the source text `text` on an emptied grid, drawn in `lineType`,
// as a conversion starts.
inline void loadSource(ruleweave::ConversionState& state, std::string_view text, int lineType) {
    state.ClearCells();
    state.LineType = lineType;
    state.SourceText = std::make_unique<char[]>(text.size() + 1);
    std::memcpy(state.SourceText.get(), text.data(), text.size());
}
