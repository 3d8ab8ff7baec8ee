/*
 * Pulls a text piece by piece through a quoted or a plain scanner, chosen once from the format,
 * and stops after each record. Both kinds sit behind one virtual next(), and their scanners report
 * to the same m_feed, which readRecord and holdsAnotherRecord set up before each call.
 */
#include "record_reader.h"

#include "plain_scanner.h"
#include "quoted_scanner.h"

namespace ruleweave {

class RecordReader::Records {
public:
    virtual ~Records() = default;
    // On through the end of the next record: false where the text ends or
    // the scan fails first.
    virtual bool next() = 0;
};

template <typename Scanner>
class RecordReader::ScannedRecords final : public RecordReader::Records {
public:
    ScannedRecords(TextPieces& text, Scanner scanner)
        : m_text(text), m_scanner(std::move(scanner)) {}

    bool next() override {
        for (;;) {
            if (m_scanner.atEnd()) {
                const std::string_view piece = m_text.next();
                // An empty piece means the end of the text; fields after the last line feed then
                // count as no record.
                if (piece.empty()) {
                    return false;
                }
                m_scanner.continueIn(piece);
            }
            if (m_scanner.scanRecord() != ParseFailure::None) {
                return false;
            }
            // A piece may end inside a record: with a,"b and then c" plus a line feed, the first
            // scan ends none and the loop fetches the second piece.
            if (m_scanner.endedRecord()) {
                return true;
            }
        }
    }

private:
    TextPieces& m_text;
    Scanner m_scanner;
};

RecordReader::RecordReader(TextPieces& text, InputFormat format, const TableLimits& limits,
                           TextCode code) {
    // The scanners start with no text: the first record asks for the first piece.
    if (format.readsQuotes()) {
        using Scanner = QuotedScanner<Feed>;
        m_records = std::make_unique<ScannedRecords<Scanner>>(
            text, Scanner(std::string_view(), m_feed, limits, code));
    } else {
        using Scanner = PlainScanner<Feed>;
        m_records = std::make_unique<ScannedRecords<Scanner>>(
            text, Scanner(format, std::string_view(), m_feed, limits, code));
    }
}

// Defined here, where Records is a complete type and can be deleted.
RecordReader::~RecordReader() = default;

bool RecordReader::readRecord(TableWriter& writer) {
    m_feed.writer = &writer;
    m_feed.fitted = true;
    // next() must run first: fitted is reset for each record and read only afterwards.
    return m_records->next() && m_feed.fitted;
}

bool RecordReader::holdsAnotherRecord() {
    m_feed.writer = nullptr;
    m_feed.sawRecord = false;
    return m_records->next() || m_feed.sawRecord;
}

}  // namespace ruleweave
