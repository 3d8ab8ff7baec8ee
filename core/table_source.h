#pragma once

#include "conversion_state.h"

namespace ruleweave {

// Puts in the place of state.SourceText, a text in the loaders' form that
// holds a ruled or a Markdown table, the cells of its first table as quoted
// CSV, in the same code: the table read back is then converted as any
// source is. False, the text left as it was, where it holds no table.
bool takeFirstTableCells(ConversionState& state);

}  // namespace ruleweave
