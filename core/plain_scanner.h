#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "byte_search.h"
#include "cell_text.h"
#include "field_length.h"
#include "input_format.h"
#include "parse_result.h"
#include "text_code.h"

namespace ruleweave {

// Reads plain CSV or TAB text (no quoting) field by field. Each field's text,
// cleaned as the format wants, goes to `sink.endField(fieldIndex, text)` as it
// ends; each line feed goes to `sink.endRecord(lastField)`, which returns the
// ParseFailure that stops the scan, or None. A field past the limits' bytes
// (at its end, so that its whole length is known) and a record past their
// fields stop the scan here; a field's bytes are counted as Shift_JIS has
// them, also in a text held in UTF-8. Measuring a table and writing its lines
// both read the text through this one scanner.
template <typename Sink>
class PlainScanner {
public:
    PlainScanner(InputFormat format, std::string_view text, Sink& sink,
                 const TableLimits& limits = {}, TextCode code = TextCode::Cp932)
        : m_bytes(reinterpret_cast<const unsigned char*>(text.data())),
          m_size(text.size()),
          m_limits(limits),
          m_csv(format.csvMarked),
          m_roles(rolesIn(format)),
          m_search(searchFor(m_roles)),
          m_sink(sink),
          m_fieldLength(code, limits.fieldBytes) {}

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
        m_endedRecord = false;
        while (m_next < m_size) {
            const std::size_t stop = m_search.find(m_bytes, m_next, m_size);
            // Most fields lie whole between two separators, within the limit:
            // they go to the sink straight from the text.
            if (m_length == 0 && stop < m_size && stop - m_next <= m_limits.fieldBytes) {
                const ByteRole role = m_roles[m_bytes[stop]];
                if (role == ByteRole::EndsField) {
                    endFieldAt(m_next, stop);
                    m_next = stop + 1;
                    if (m_limits.pastFields(m_fieldIndex)) {
                        return ParseFailure::TooManyColumns;
                    }
                    ++m_fieldIndex;
                    continue;
                }
                if (role == ByteRole::EndsRecord) {
                    endFieldAt(m_next, stop);
                    m_next = stop + 1;
                    return endRecord();
                }
            }
            takeRun(m_next, stop);
            m_next = stop;
            if (m_next == m_size) {
                break;
            }
            const ByteRole role = m_roles[m_bytes[m_next++]];
            if (m_overlong && role != ByteRole::Ordinary && role != ByteRole::Skipped) {
                return ParseFailure::CannotProcess;
            }
            switch (role) {
                case ByteRole::EndsField: {
                    endField();
                    if (m_limits.pastFields(m_fieldIndex)) {
                        return ParseFailure::TooManyColumns;
                    }
                    ++m_fieldIndex;
                    break;
                }
                case ByteRole::EndsRecord:
                    endField();
                    return endRecord();
                case ByteRole::Ordinary:
                case ByteRole::Skipped:
                    break;
            }
        }
        return ParseFailure::None;
    }

    bool atEnd() const noexcept { return m_next == m_size; }
    // Whether the last scanRecord ended a record, rather than the text.
    bool endedRecord() const noexcept { return m_endedRecord; }
    // The field being read, from 0.
    int fieldIndex() const noexcept { return m_fieldIndex; }
    // Where the whole text has been read: only a last field past the limit,
    // with no line feed after it, is left to refuse.
    ParseFailure finish() const noexcept {
        return m_overlong ? ParseFailure::CannotProcess : ParseFailure::None;
    }
    // The raw bytes of the field that went past the limit, in Shift_JIS; 0
    // while none has.
    std::uint64_t overlongLength() const noexcept { return m_overlong ? m_fieldLength.value() : 0; }
    // Plain text opens no quotes.
    bool inOpenQuote() const noexcept { return false; }

    // Goes on in `text`, the next piece of the same text; the piece before
    // must have ended with a line feed.
    void continueIn(std::string_view text) noexcept {
        m_bytes = reinterpret_cast<const unsigned char*>(text.data());
        m_size = text.size();
        m_next = 0;
    }

private:
    enum class ByteRole : unsigned char { Ordinary, Skipped, EndsField, EndsRecord };
    using ByteRoles = std::array<ByteRole, 256>;

    // What each byte does in this format, looked up once per byte.
    static ByteRoles rolesIn(InputFormat format) noexcept {
        ByteRoles roles;
        roles.fill(ByteRole::Ordinary);
        roles['\r'] = ByteRole::Skipped;
        roles['\n'] = ByteRole::EndsRecord;
        if (format.csvMarked) {
            roles[','] = ByteRole::EndsField;
            // A TAB in CSV text is dropped: neither stored nor separating.
            roles['\t'] = ByteRole::Skipped;
        }
        if (format.tabMarked) {
            roles['\t'] = ByteRole::EndsField;
        }
        return roles;
    }

    // Finds the bytes of every role but Ordinary: CR, LF and at most two more.
    static ByteSearch searchFor(const ByteRoles& roles) noexcept {
        unsigned char marked[4];
        int count = 0;
        for (std::size_t byte = 0; byte < roles.size(); ++byte) {
            if (roles[byte] != ByteRole::Ordinary) {
                marked[count++] = static_cast<unsigned char>(byte);
            }
        }
        return ByteSearch(marked, count);
    }

    // Adds the bytes [from, to) to the field. A field whose bytes lie together
    // in the text (one ending in CR LF too) is read where it lies; one that a
    // skipped byte splits is gathered in the buffer. Past the limit the bytes
    // are only counted.
    void takeRun(std::size_t from, std::size_t to) {
        const std::size_t length = to - from;
        if (length == 0) {
            return;
        }
        // A run ends at an ASCII byte, never inside a character.
        const char* const text = reinterpret_cast<const char*>(m_bytes);
        // Until the field passes the limit, its bytes so far are kept.
        std::string_view before;
        if (!m_overlong && m_length > 0) {
            before = m_gathered ? std::string_view(m_field.data(), m_length)
                                : std::string_view(text + m_start, m_length);
        }
        const std::uint64_t counted = m_fieldLength.add(before, {text + from, length});
        if (m_overlong || counted > m_limits.fieldBytes) {
            m_overlong = true;
        } else if (m_length == 0) {
            m_start = from;
        } else if (m_gathered || m_start + m_length != from) {
            if (m_field.size() < m_length + length) {
                m_field.resize(std::max(2 * m_field.size(), m_length + length));
            }
            if (!m_gathered) {
                std::memcpy(m_field.data(), m_bytes + m_start, m_length);
                m_gathered = true;
            }
            std::memcpy(m_field.data() + m_length, m_bytes + from, length);
        }
        m_length += length;
    }

    void endField() {
        std::string_view text =
            m_gathered
                ? std::string_view(m_field.data(), m_length)
                : std::string_view(reinterpret_cast<const char*>(m_bytes) + m_start, m_length);
        if (m_csv) {
            text = StripQuotes(text);
        }
        m_sink.endField(m_fieldIndex, text);
        m_length = 0;
        m_fieldLength.clear();
        m_gathered = false;
    }

    ParseFailure endRecord() {
        const ParseFailure failure = m_sink.endRecord(m_fieldIndex);
        m_fieldIndex = 0;
        m_endedRecord = true;
        return failure;
    }

    // A field of the bytes [from, to), none of them counted or kept before.
    void endFieldAt(std::size_t from, std::size_t to) {
        std::string_view text(reinterpret_cast<const char*>(m_bytes) + from, to - from);
        if (m_csv) {
            text = StripQuotes(text);
        }
        m_sink.endField(m_fieldIndex, text);
    }

    const unsigned char* m_bytes;
    std::size_t m_size;
    const TableLimits m_limits;
    const bool m_csv;
    const ByteRoles m_roles;
    const ByteSearch m_search;
    Sink& m_sink;
    // The field read so far: m_length bytes from m_start in the text, or
    // gathered in m_field, or only counted once past the limit.
    std::string m_field = std::string(256, '\0');
    std::size_t m_start = 0;
    std::size_t m_length = 0;
    FieldLength m_fieldLength;  // its bytes in Shift_JIS
    bool m_gathered = false;
    bool m_overlong = false;
    std::size_t m_next = 0;
    int m_fieldIndex = 0;
    bool m_endedRecord = false;
};

}  // namespace ruleweave
