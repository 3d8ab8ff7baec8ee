#pragma once

#include <memory>
#include <string_view>

#include "conversion_state.h"
#include "input_format.h"
#include "table_writer.h"
#include "width_counting.h"

namespace ruleweave {

// The writer of the table the state's form asks for, over the table the
// measure has found: its cells as CSV or TAB text, Markdown, or the ruled table in the state's
// LineType (which must be 1 to 4). `counting` counts in the code the source text is held in; every
// line ends with `lineEnd`.
std::unique_ptr<TableWriter> writerFor(const ConversionState& state, InputFormat format,
                                       WidthCounting counting, std::string_view lineEnd);

}  // namespace ruleweave
