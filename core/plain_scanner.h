#pragma once

#include <cstddef>
#include <string_view>

#include "parse_steps.h"

namespace ruleweave {

// Reads plain CSV or TAB text (no quoting) field by field. Each field's text,
// cleaned as the format wants, goes to `sink.endField(fieldIndex, text)` as it
// ends; each line feed goes to `sink.endRecord(lastField)`, which returns the
// ParseFailure that stops the scan, or None. Filling the grid, measuring a
// table and writing its lines all read the text through this one scanner.
template <typename Sink>
class PlainScanner {
public:
    PlainScanner(InputFormat format, std::string_view text, Sink& sink)
        : m_bytes(reinterpret_cast<const unsigned char*>(text.data())),
          m_size(text.size()),
          m_csv(format.csvMarked),
          m_sink(sink) {
        // What each byte does in this format, looked up once per byte.
        for (ByteRole& role : m_roles) {
            role = ByteRole::Ordinary;
        }
        m_roles[static_cast<unsigned char>('\r')] = ByteRole::Skipped;
        m_roles[static_cast<unsigned char>('\n')] = ByteRole::EndsRecord;
        if (format.csvMarked) {
            m_roles[static_cast<unsigned char>(',')] = ByteRole::EndsField;
            // A TAB in CSV text is dropped: neither stored nor separating.
            m_roles[static_cast<unsigned char>('\t')] = ByteRole::Skipped;
        }
        if (format.tabMarked) {
            m_roles[static_cast<unsigned char>('\t')] = ByteRole::EndsField;
        }
    }

    // The whole text.
    ParseFailure scan() {
        while (!atEnd()) {
            const ParseFailure failure = scanRecord();
            if (failure != ParseFailure::None) {
                return failure;
            }
        }
        return ParseFailure::None;
    }

    // On through the next line feed, or to the end of the text. Fields after
    // the last line feed end no record: they reach the sink only as fields.
    ParseFailure scanRecord() {
        while (m_next < m_size) {
            m_next = parse_steps::takeOrdinaryRun(m_roles, ByteRole::Ordinary, m_bytes, m_next,
                                                  m_size, m_field, m_position);
            if (m_position == parse_steps::kFieldBuffer) {
                return ParseFailure::CannotProcess;
            }
            if (m_next == m_size) {
                break;
            }
            switch (m_roles[m_bytes[m_next++]]) {
                case ByteRole::EndsField: {
                    endField();
                    const ParseFailure failure = parse_steps::nextField(m_fieldIndex);
                    if (failure != ParseFailure::None) {
                        return failure;
                    }
                    break;
                }
                case ByteRole::EndsRecord: {
                    endField();
                    const ParseFailure failure = m_sink.endRecord(m_fieldIndex);
                    m_fieldIndex = 0;
                    return failure;
                }
                case ByteRole::Ordinary:
                case ByteRole::Skipped:
                    break;
            }
        }
        return ParseFailure::None;
    }

    bool atEnd() const noexcept { return m_next == m_size; }

private:
    enum class ByteRole : unsigned char { Ordinary, Skipped, EndsField, EndsRecord };

    void endField() {
        std::string_view text(m_field, m_position);
        if (m_csv) {
            text = StripQuotes(text);
        }
        m_sink.endField(m_fieldIndex, text);
        m_position = 0;
    }

    const unsigned char* const m_bytes;
    const std::size_t m_size;
    const bool m_csv;
    Sink& m_sink;
    ByteRole m_roles[256];
    char m_field[parse_steps::kFieldBuffer] = {};
    std::size_t m_position = 0;
    std::size_t m_next = 0;
    int m_fieldIndex = 0;
};

}  // namespace ruleweave
