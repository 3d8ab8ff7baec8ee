#pragma once

#include <memory>
#include <string_view>

#include "look_alikes.h"
#include "table_measures.h"
#include "table_request.h"
#include "table_writer.h"

namespace ruleweave {

// The writer of the table `request` asks for (which must be writable), over
// the table the measure found: its cells as CSV or TAB text, Markdown, or
// the ruled table. `forms` are the look-alike forms the source text held;
// every line ends with `lineEnd`.
std::unique_ptr<TableWriter> writerFor(const TableRequest& request, const TableMeasures& table,
                                       const LookAlikeForms& forms, std::string_view lineEnd);

}  // namespace ruleweave
