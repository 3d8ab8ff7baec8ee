#include "table_writers.h"

#include "delimited_table_writer.h"
#include "markdown_table_writer.h"
#include "ruled_table_writer.h"

namespace ruleweave {

std::unique_ptr<TableWriter> writerFor(const ConversionState& state, InputFormat format,
                                       WidthCounting counting, std::string_view lineEnd) {
    if (state.form.cells != TableForm::Cells::Table) {
        return std::make_unique<DelimitedTableWriter>(state.form.cells, counting.code(), lineEnd);
    }
    if (state.form.markdown) {
        return std::make_unique<MarkdownTableWriter>(state, counting.code(), lineEnd);
    }
    return std::make_unique<RuledTableWriter>(state, state.LineType, counting, format.readsQuotes(),
                                              lineEnd);
}

}  // namespace ruleweave
