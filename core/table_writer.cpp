/*
 * Supplies the default record reader, which both functions here get from record_reading::readerFor
 * with the writer typed as the TableWriter interface.
 */
#include "table_writer.h"

#include "record_reading.h"

namespace ruleweave {

std::unique_ptr<RecordReader> recordReaderFor(TableWriter& writer, TextPieces& text,
                                              InputFormat format, const TableLimits& limits,
                                              TextCode code) {
    return record_reading::readerFor(writer, text, format, limits, code);
}

std::unique_ptr<RecordReader> TableWriter::recordReader(TextPieces& text, InputFormat format,
                                                        const TableLimits& limits, TextCode code) {
    // Whatever the derived class, *this is a plain TableWriter here; a writer wanting a reader
    // bound to its own type overrides this method.
    return recordReaderFor(*this, text, format, limits, code);
}

}  // namespace ruleweave
