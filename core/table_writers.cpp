/*
 * Chooses the concrete writer from the request's form, with the ruled table as what remains when
 * neither delimited cells nor Markdown is asked for.
 */
#include "table_writers.h"

#include "delimited_table_writer.h"
#include "markdown_table_writer.h"
#include "ruled_table_writer.h"

namespace ruleweave {

std::unique_ptr<TableWriter> writerFor(const TableRequest& request, const TableMeasures& table,
                                       const LookAlikeForms& forms, std::string_view lineEnd) {
    // Tested before markdown, so a form with both set gives delimited cells; these need no
    // measures.
    if (request.form.cells != TableForm::Cells::Table) {
        return std::make_unique<DelimitedTableWriter>(request.form.cells, request.counting.code(),
                                                      lineEnd);
    }
    if (request.form.markdown) {
        return std::make_unique<MarkdownTableWriter>(table, request.counting.code(), forms,
                                                     request.counting.showsControls(), lineEnd);
    }
    // Nothing here tests request.glyphs, hence the caller's duty to check writable() first.
    return std::make_unique<RuledTableWriter>(request, table, forms, lineEnd);
}

}  // namespace ruleweave
