#pragma once

#include <memory>
#include <string_view>

#include "plain_scanner.h"
#include "quoted_scanner.h"
#include "record_reader.h"

// The record reader made for one kind of writer: a writer's own .cpp makes
// its reader here, so that the scanner calls the writer's functions
// directly, where the compiler can inline them.
namespace ruleweave::record_reading {

// What the scanner tells: the fields go to the writer, or, after the last
// record, are only watched for.
template <typename Writer>
struct Feed {
    Writer& writer;
    bool watching = false;
    bool fitted = true;
    bool sawRecord = false;

    void endField(int fieldIndex, std::string_view text) {
        if (!watching) {
            writer.addField(fieldIndex, text);
        }
    }
    ParseFailure endRecord(int lastField) {
        if (watching) {
            sawRecord = true;
        } else {
            fitted = writer.endRecord(lastField);
        }
        return ParseFailure::None;
    }
};

template <typename Writer, typename Scanner>
class ScannedRecords final : public RecordReader {
public:
    // `makeScanner` makes the scanner that tells the feed it is given.
    template <typename MakeScanner>
    ScannedRecords(Writer& writer, TextPieces& text, MakeScanner makeScanner)
        : m_feed{writer}, m_text(text), m_scanner(makeScanner(m_feed)) {}

    bool readRecord() override {
        m_feed.fitted = true;
        return next() && m_feed.fitted;
    }

    bool holdsAnotherRecord() override {
        m_feed.watching = true;
        m_feed.sawRecord = false;
        return next() || m_feed.sawRecord;
    }

private:
    // On through the end of the next record: false where the text ends or
    // the scan fails first.
    bool next() {
        for (;;) {
            if (m_scanner.atEnd()) {
                const std::string_view piece = m_text.next();
                if (piece.empty()) {
                    return false;
                }
                m_scanner.continueIn(piece);
            }
            if (m_scanner.scanRecord() != ParseFailure::None) {
                return false;
            }
            if (m_scanner.endedRecord()) {
                return true;
            }
        }
    }

    Feed<Writer> m_feed;
    TextPieces& m_text;
    Scanner m_scanner;
};

// The scanners start with no text: the first record asks for the first piece.
template <typename Writer>
std::unique_ptr<RecordReader> readerFor(Writer& writer, TextPieces& text, InputFormat format,
                                        const TableLimits& limits, TextCode code) {
    using Quoted = QuotedScanner<Feed<Writer>>;
    using Plain = PlainScanner<Feed<Writer>>;
    if (format.readsQuotes()) {
        return std::make_unique<ScannedRecords<Writer, Quoted>>(
            writer, text,
            [&](Feed<Writer>& feed) { return Quoted(std::string_view(), feed, limits, code); });
    }
    return std::make_unique<ScannedRecords<Writer, Plain>>(writer, text, [&](Feed<Writer>& feed) {
        return Plain(format, std::string_view(), feed, limits, code);
    });
}

}  // namespace ruleweave::record_reading
