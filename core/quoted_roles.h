#pragma once

#include <algorithm>
#include <iterator>

// The rules quoted CSV is read by, in one place: the quoted scanner reads
// fields by them, and a stream's loader finds the line feeds that end
// records by them.
namespace ruleweave::quoted {

// Where the reading stands within a field.
enum Where : unsigned char {
    kUnquoted,       // no opening quote (yet)
    kInQuotes,       // after the opening quote
    kQuoteInQuotes,  // after a quote inside quotes: closing, or the first of ""
    kAfterQuotes,    // after the closing quote
    kPlaces
};

enum class ByteRole : unsigned char {
    Ordinary,  // part of the field
    Skipped,   // CR everywhere, TAB everywhere
    EndsField,
    EndsRecord,
    // Opens the quotes of a field that holds only bytes up to 0x20 so far
    // (else it is text), ends its quotes, or is the second of "".
    Quote,
    Decides,  // after a quote inside quotes: that quote was the closing one
};

using RoleTable = ByteRole[kPlaces][256];

// What each byte does in each place, made once.
inline const RoleTable& roleTable() {
    static const struct Roles {
        RoleTable table;
        Roles() {
            const auto set = [this](Where where, char byte, ByteRole role) {
                table[where][static_cast<unsigned char>(byte)] = role;
            };
            std::fill(std::begin(table[kUnquoted]), std::end(table[kUnquoted]), ByteRole::Ordinary);
            set(kUnquoted, '\r', ByteRole::Skipped);
            set(kUnquoted, '\t', ByteRole::Skipped);
            set(kUnquoted, '\n', ByteRole::EndsRecord);
            set(kUnquoted, ',', ByteRole::EndsField);
            std::copy(std::begin(table[kUnquoted]), std::end(table[kUnquoted]),
                      std::begin(table[kAfterQuotes]));
            set(kUnquoted, '"', ByteRole::Quote);
            std::fill(std::begin(table[kInQuotes]), std::end(table[kInQuotes]), ByteRole::Ordinary);
            std::fill(std::begin(table[kQuoteInQuotes]), std::end(table[kQuoteInQuotes]),
                      ByteRole::Decides);
            for (const Where where : {kInQuotes, kQuoteInQuotes}) {
                set(where, '\r', ByteRole::Skipped);
                set(where, '\t', ByteRole::Skipped);
                set(where, '"', ByteRole::Quote);
            }
        }
    } roles;
    return roles.table;
}

// Where a quote leaves the reading: `blankSoFar` when the field holds only
// bytes up to 0x20 before it.
inline Where afterQuote(Where where, bool blankSoFar) noexcept {
    switch (where) {
        case kUnquoted:
            return blankSoFar ? kInQuotes : kUnquoted;
        case kInQuotes:
            return kQuoteInQuotes;
        default:
            return kInQuotes;
    }
}

// Follows a text byte by byte by these rules, keeping nothing of it, to tell
// the line feeds that end a record from those inside quotes.
class RecordEnds {
public:
    // Whether `byte`, the next of the text, ends a record.
    bool endsRecord(unsigned char byte) noexcept {
        for (;;) {
            switch (roleTable()[m_where][byte]) {
                case ByteRole::Ordinary:
                    m_blankSoFar = m_blankSoFar && byte <= 0x20;
                    return false;
                case ByteRole::Skipped:
                    return false;
                case ByteRole::Quote:
                    m_where = afterQuote(m_where, m_blankSoFar);
                    m_blankSoFar = false;
                    return false;
                case ByteRole::Decides:
                    // The byte is looked at again after the closing quote.
                    m_where = kAfterQuotes;
                    continue;
                case ByteRole::EndsField:
                case ByteRole::EndsRecord:
                    m_where = kUnquoted;
                    m_blankSoFar = true;
                    return byte == '\n';
            }
        }
    }

private:
    Where m_where = kUnquoted;
    bool m_blankSoFar = true;
};

}  // namespace ruleweave::quoted
