#pragma once

#include <memory>
#include <string_view>

#include "input_format.h"
#include "parse_result.h"
#include "table_writer.h"
#include "text_code.h"
#include "text_pieces.h"

namespace ruleweave {

// The second reading of a measured text: its records one at a time, in the
// input format, each record's fields handed to a table writer as the
// scanner reads them. `text` must outlive the reader and start at its
// beginning.
class RecordReader {
public:
    RecordReader(TextPieces& text, InputFormat format, const TableLimits& limits, TextCode code);
    ~RecordReader();
    RecordReader(const RecordReader&) = delete;
    RecordReader& operator=(const RecordReader&) = delete;

    // Reads on through the end of the next record, into `writer`. False where
    // the text ends or the scan fails first, or where the record does not fit
    // the table measured.
    bool readRecord(TableWriter& writer);
    // Reads the rest of the text: true where it holds another record.
    bool holdsAnotherRecord();

    // What the scanner tells: the fields go to the writer, or, after the
    // last record, are only watched for.
    struct Feed {
        TableWriter* writer = nullptr;
        bool fitted = true;
        bool sawRecord = false;

        void endField(int fieldIndex, std::string_view text) {
            if (writer != nullptr) {
                writer->addField(fieldIndex, text);
            }
        }
        ParseFailure endRecord(int lastField) {
            if (writer != nullptr) {
                fitted = writer->endRecord(lastField);
            } else {
                sawRecord = true;
            }
            return ParseFailure::None;
        }
    };

private:
    class Records;
    template <typename Scanner>
    class ScannedRecords;

    Feed m_feed;
    std::unique_ptr<Records> m_records;
};

}  // namespace ruleweave
