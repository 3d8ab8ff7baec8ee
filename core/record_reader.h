#pragma once

#include <memory>

#include "input_format.h"
#include "parse_result.h"
#include "text_code.h"
#include "text_pieces.h"

namespace ruleweave {

class TableWriter;

// The second reading of a measured text: its records one at a time, in the
// input format, each record's fields handed to a table writer as the
// scanner reads them.
class RecordReader {
public:
    virtual ~RecordReader() = default;
    // Reads on through the end of the next record, into the writer. False
    // where the text ends or the scan fails first, or where the record does
    // not fit the table measured.
    virtual bool readRecord() = 0;
    // Reads the rest of the text, handing the writer nothing: true where it
    // holds another record.
    virtual bool holdsAnotherRecord() = 0;
};

// A reader of `text` (which must outlive it and start at its beginning)
// into `writer`, through the writer's interface.
std::unique_ptr<RecordReader> recordReaderFor(TableWriter& writer, TextPieces& text,
                                              InputFormat format, const TableLimits& limits,
                                              TextCode code);

}  // namespace ruleweave
