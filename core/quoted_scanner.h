#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "cell_text.h"
#include "field_length.h"
#include "parse_result.h"
#include "quoted_roles.h"
#include "text_code.h"

namespace ruleweave {

// Reads CSV as spreadsheets write it, field by field. A field whose first
// byte above 0x20 is a double quote is quoted: up to its closing quote ""
// stands for one quote and commas and line feeds are data; after it, bytes up
// to 0x20 are ignored and others are appended. Other fields are trimmed of
// bytes up to 0x20. CR is skipped and TAB dropped everywhere. The sink is
// told as PlainScanner tells it; a field's text holds a line feed for each
// line break inside its quotes. Limits count records and raw field bytes,
// quotes included, as Shift_JIS has them also in a text held in UTF-8; a
// field past the limit is refused at its end, so that its whole length is
// known.
//
// Every byte of a field is gathered in a buffer of the scanner's own, so the
// text may come in pieces that end anywhere, inside quotes too.
template <typename Sink>
class QuotedScanner {
public:
    QuotedScanner(std::string_view text, Sink& sink, const TableLimits& limits = {},
                  TextCode code = TextCode::Cp932)
        : m_bytes(reinterpret_cast<const unsigned char*>(text.data())),
          m_size(text.size()),
          m_limits(limits),
          m_sink(sink),
          m_fieldLength(code, limits.fieldBytes) {}

    // The whole of the text given so far.
    ParseFailure scan() {
        while (!atEnd()) {
            const ParseFailure failure = scanRecord();
            if (failure != ParseFailure::None) {
                return failure;
            }
        }
        return ParseFailure::None;
    }

    // On through the end of the next record, or to the end of the text given.
    ParseFailure scanRecord() {
        m_endedRecord = false;
        while (m_next < m_size) {
            const ByteRole* roles = roleTable()[m_where];
            takeOrdinaryRun(roles);
            if (m_next == m_size) {
                break;
            }
            const ByteRole role = roles[m_bytes[m_next]];
            if (m_overlong && (role == ByteRole::EndsField || role == ByteRole::EndsRecord)) {
                return ParseFailure::CannotProcess;
            }
            switch (role) {
                case ByteRole::EndsField:
                    ++m_next;
                    endField();
                    if (m_limits.pastFields(m_fieldIndex)) {
                        return ParseFailure::TooManyColumns;
                    }
                    ++m_fieldIndex;
                    break;
                case ByteRole::EndsRecord: {
                    ++m_next;
                    endField();
                    const ParseFailure failure = m_sink.endRecord(m_fieldIndex);
                    m_fieldIndex = 0;
                    m_endedRecord = true;
                    return failure;
                }
                case ByteRole::Quote:
                    ++m_next;
                    takeQuote();
                    break;
                case ByteRole::Decides:
                    // The byte is looked at again after the closing quote.
                    m_where = kAfterQuotes;
                    break;
                case ByteRole::Ordinary:
                case ByteRole::Skipped:
                    ++m_next;
                    break;
            }
        }
        return ParseFailure::None;
    }

    bool atEnd() const noexcept { return m_next == m_size; }
    bool endedRecord() const noexcept { return m_endedRecord; }
    int fieldIndex() const noexcept { return m_fieldIndex; }

    // Goes on in `text`, the next piece of the same text.
    void continueIn(std::string_view text) noexcept {
        m_bytes = reinterpret_cast<const unsigned char*>(text.data());
        m_size = text.size();
        m_next = 0;
    }

    // Where the whole text has been read: an open quote at its end would
    // drop the rest of the text unseen.
    ParseFailure finish() const noexcept {
        return inOpenQuote() || m_overlong ? ParseFailure::CannotProcess : ParseFailure::None;
    }
    // The raw bytes of the field that went past the limit, in Shift_JIS; 0
    // while none has.
    std::uint64_t overlongLength() const noexcept { return m_overlong ? m_fieldLength.value() : 0; }
    bool inOpenQuote() const noexcept { return m_where == kInQuotes; }

private:
    using Where = quoted::Where;
    using ByteRole = quoted::ByteRole;
    static constexpr Where kUnquoted = quoted::kUnquoted;
    static constexpr Where kInQuotes = quoted::kInQuotes;
    static constexpr Where kAfterQuotes = quoted::kAfterQuotes;

    static const quoted::RoleTable& roleTable() { return quoted::roleTable(); }

    // Copies the run of ordinary bytes from m_next into the field at once.
    void takeOrdinaryRun(const ByteRole* roles) {
        std::size_t end = m_next;
        while (end < m_size && roles[m_bytes[end]] == ByteRole::Ordinary) {
            ++end;
        }
        take(reinterpret_cast<const char*>(m_bytes) + m_next, end - m_next);
        m_next = end;
    }

    // A field past the limit is only counted: it is refused at its end. A run
    // of ordinary bytes ends at an ASCII byte or a piece's end, which is never
    // inside a character.
    void take(const char* bytes, std::size_t count) {
        // Until the field passes the limit, its bytes so far are kept.
        const std::string_view before(m_field.data(), m_overlong ? 0 : m_position);
        const std::uint64_t counted = m_fieldLength.add(before, {bytes, count});
        if (m_overlong || counted > m_limits.fieldBytes) {
            m_overlong = true;
        } else {
            if (m_field.size() < m_position + count) {
                m_field.resize(std::max(2 * m_field.size(), m_position + count));
            }
            std::memcpy(m_field.data() + m_position, bytes, count);
        }
        m_position += count;
    }

    void takeQuote() {
        // Past the limit the bytes before are not kept: the quote is text.
        const bool blankSoFar =
            m_where == kUnquoted && !m_overlong &&
            std::all_of(m_field.data(), m_field.data() + m_position, isBlankOrControl);
        m_where = quoted::afterQuote(m_where, blankSoFar);
        m_quoted = m_quoted || m_where == kInQuotes;
        take("\"", 1);
    }

    std::string_view unquotedValue() const noexcept {
        std::string_view text(m_field.data(), m_position);
        while (!text.empty() && isBlankOrControl(text.front())) {
            text.remove_prefix(1);
        }
        while (!text.empty() && isBlankOrControl(text.back())) {
            text.remove_suffix(1);
        }
        return text;
    }

    // The bytes between the quotes with "" made one quote, then the bytes
    // above 0x20 after the closing quote.
    std::string_view quotedValue() {
        if (m_value.size() < m_position) {
            m_value.resize(m_field.size());
        }
        const char* raw = m_field.data();
        const char* const rawEnd = raw + m_position;
        while (*raw != '"') {
            ++raw;
        }
        ++raw;
        std::size_t size = 0;
        while (raw < rawEnd) {
            const char byte = *raw++;
            if (byte == '"') {
                if (raw == rawEnd || *raw != '"') {
                    break;
                }
                ++raw;
            }
            m_value[size++] = byte;
        }
        for (; raw < rawEnd; ++raw) {
            if (!isBlankOrControl(*raw)) {
                m_value[size++] = *raw;
            }
        }
        return {m_value.data(), size};
    }

    void endField() {
        m_sink.endField(m_fieldIndex, m_quoted ? quotedValue() : unquotedValue());
        m_position = 0;
        m_fieldLength.clear();
        m_where = kUnquoted;
        m_quoted = false;
    }

    const unsigned char* m_bytes;
    std::size_t m_size;
    std::size_t m_next = 0;
    const TableLimits m_limits;
    Sink& m_sink;
    // The field's raw bytes, and its value; both grow past 256 bytes only
    // where the limit allows it.
    std::string m_field = std::string(256, '\0');
    std::string m_value = std::string(256, '\0');
    std::size_t m_position = 0;
    FieldLength m_fieldLength;  // the field's bytes in Shift_JIS
    bool m_overlong = false;
    int m_fieldIndex = 0;
    Where m_where = kUnquoted;
    bool m_quoted = false;
    bool m_endedRecord = false;
};

}  // namespace ruleweave
