#include "format_recognition.h"

#include <cstddef>

namespace ruleweave {

namespace {

bool isDigit(char byte) {
    return byte >= '0' && byte <= '9';
}

// A comma between two digits groups the digits of a number ("1,200"), as a
// spreadsheet shows them; any other comma separates CSV fields.
bool isGroupingComma(std::string_view text, std::size_t at) {
    return at > 0 && at + 1 < text.size() && isDigit(text[at - 1]) && isDigit(text[at + 1]);
}

bool holdsSeparatingComma(std::string_view record) {
    for (std::size_t at = record.find(','); at != std::string_view::npos;
         at = record.find(',', at + 1)) {
        if (!isGroupingComma(record, at)) {
            return true;
        }
    }
    return false;
}

// How the first records split at one separator.
struct Shape {
    int records = 0;  // records looked at, empty ones left out
    int fields = 0;   // the first one's fields
    bool even = true;
    // A field opened by a quote that closes after a comma, a doubled quote
    // or a line break: quoted CSV.
    bool quotedField = false;

    void note(int count) {
        if (records == 0) {
            fields = count;
        } else if (count != fields) {
            even = false;
        }
        ++records;
    }
    // Every record of the same number of fields, at least two.
    bool evenlySplit() const { return records > 0 && even && fields >= 2; }
};

// Walks the records of `text` split at `separator`. A field whose first byte
// above 0x20 is a quote runs to its closing quote, "" standing for a quote,
// as the quoted scanner reads it. A record cut off by the text's end, or
// within quotes, is not looked at.
class ShapeWalk {
public:
    ShapeWalk(std::string_view text, char separator) : m_text(text), m_separator(separator) {}

    Shape walk() {
        while (m_shape.records < kShapeRecords && m_at < m_text.size()) {
            if (!walkRecord()) {
                break;
            }
        }
        return m_shape;
    }

private:
    bool atEnd() const { return m_at >= m_text.size(); }
    char byte() const { return m_text[m_at]; }

    // False where the text ends before the record does.
    bool walkRecord() {
        int fields = 1;
        bool holdsText = false;
        while (true) {
            skipLeadingBlanks(holdsText);
            if (!atEnd() && byte() == '"') {
                holdsText = true;
                if (!walkQuotes()) {
                    return false;
                }
            }
            // The field's unquoted bytes, to a separator or the record's end.
            while (!atEnd() && byte() != '\n' && !separates()) {
                holdsText = holdsText || byte() != '\r';
                ++m_at;
            }
            if (atEnd()) {
                return false;
            }
            if (byte() == '\n') {
                ++m_at;
                break;
            }
            holdsText = true;
            ++fields;
            ++m_at;
        }
        if (holdsText) {
            m_shape.note(fields);
        }
        return true;
    }

    bool separates() const {
        return byte() == m_separator && !(m_separator == ',' && isGroupingComma(m_text, m_at));
    }

    void skipLeadingBlanks(bool& holdsText) {
        while (!atEnd() && byte() != '\n' && byte() != m_separator &&
               static_cast<unsigned char>(byte()) <= 0x20) {
            holdsText = holdsText || byte() != '\r';
            ++m_at;
        }
    }

    // From the opening quote past the closing one; false where none closes.
    bool walkQuotes() {
        bool asQuoted = false;
        for (++m_at; !atEnd(); ++m_at) {
            const char inside = byte();
            if (inside == ',' || inside == '\n') {
                asQuoted = true;
            } else if (inside == '"') {
                if (m_at + 1 < m_text.size() && m_text[m_at + 1] == '"') {
                    asQuoted = true;
                    ++m_at;
                } else {
                    ++m_at;
                    m_shape.quotedField = m_shape.quotedField || asQuoted;
                    return true;
                }
            }
        }
        return false;
    }

    std::string_view m_text;
    char m_separator;
    std::size_t m_at = 0;
    Shape m_shape;
};

bool readsAsTab(std::string_view source, const Shape& tabs, const Shape& commas) {
    if (tabs.evenlySplit() && (!commas.evenlySplit() || commas.fields < tabs.fields)) {
        return true;
    }
    // The shapes tell nothing: the first record does.
    const std::string_view firstRecord = source.substr(0, source.find('\n'));
    return firstRecord.find('\t') != std::string_view::npos && !holdsSeparatingComma(firstRecord);
}

}  // namespace

InputFormat recogniseFormat(std::string_view source, InputFormat checked) {
    const std::string_view firstRecords = source.substr(0, kShapeBytes);
    const Shape tabs = ShapeWalk(firstRecords, '\t').walk();
    const Shape commas = ShapeWalk(firstRecords, ',').walk();
    if (readsAsTab(source, tabs, commas)) {
        return InputFormat::tab();
    }
    if (checked.csvMarked && commas.quotedField) {
        return InputFormat::quotedCsv();
    }
    return checked;
}

}  // namespace ruleweave
