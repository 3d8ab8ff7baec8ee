#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "input_format.h"
#include "parse_result.h"
#include "record_reader.h"
#include "text_code.h"
#include "text_pieces.h"

namespace ruleweave {

// One form a measured table is written in: the ruled table, Markdown, and
// any other output is a writer of its own behind this one interface. The
// driver reads the source text a second time and hands the writer the table
// in order: the start, then each record (its start, its fields, its end)
// with what stands between two records, then the end. The writer appends
// whole text lines, each with its line end, to the text it is given; the
// driver encodes them for the output and writes them out a few at a time.
class TableWriter {
public:
    virtual ~TableWriter() = default;

    // The code of the lines written: the source text's code, which the driver
    // encodes as the output asks (giving look-alike forms back in UTF-8), or
    // UTF-8 that is written out as it stands.
    virtual TextCode code() const noexcept = 0;

    // The lines before the first record (written for a table of no records too).
    virtual void appendStart(std::string& out) = 0;
    // The lines between records `record - 1` and `record`, if any.
    virtual void appendBetween(int record, std::string& out) = 0;
    // Whether appendBetween gives one same line between every two records:
    // the driver then encodes it once and repeats its bytes.
    virtual bool repeatsBetween() const noexcept { return false; }

    // Record `record` (from 0) begins; its lines go to `out`, by its end.
    virtual void startRecord(int record, std::string& out) = 0;
    // Field `column` (from 0) of the record, as the scanner cleaned it; it
    // lives only until the next call.
    virtual void addField(int column, std::string_view text) = 0;
    // The record has ended after field `lastField`. False where it does not
    // fit the table measured (a text that changed between its readings).
    virtual bool endRecord(int lastField) = 0;

    // The lines after the last record.
    virtual void appendEnd(std::string& out) = 0;

    // The driver's second reading of `text`, handing this writer each record.
    // A writer may make one of its own (record_reading.h), whose scanner
    // calls it directly: a table of many fields is written faster so.
    virtual std::unique_ptr<RecordReader> recordReader(TextPieces& text, InputFormat format,
                                                       const TableLimits& limits, TextCode code);
};

}  // namespace ruleweave
