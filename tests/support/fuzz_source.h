#pragma once

#include <cstring>
#include <memory>
#include <string_view>

#include "core/conversion_state.h"
#include "tests/support/grid/grid_state.h"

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
