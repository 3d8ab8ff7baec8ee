/*
 * Turns a file's text into pieces that end at line ends, read at explicit offsets into one
 * growable buffer. A call of next() drops what the last piece took, looks backwards for a line
 * end, lets readMore() fill the buffer while there is none, and has give() convert the piece in
 * place. survey() runs that same loop once over the raw bytes, then fixes the length, line end and
 * form that later readings convert by. A piece is a view into the buffer, so it holds only until
 * the next call of next().
 */
#include "source_pieces.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "cp932.h"
#include "file_descriptor.h"

namespace ruleweave {

// A failed lseek counts as offset 0. The capacity is at least 2, one byte of text and the spare
// one, as readMore() subtracts that spare byte and grows by doubling.
SourcePieces::SourcePieces(int fd, std::size_t bufferSize, TextCode unicodeAs)
    : m_fd(fd),
      m_textStart(std::max<off_t>(::lseek(fd, 0, SEEK_CUR), 0)),
      m_start(m_textStart),
      m_unicodeAs(unicodeAs),
      // Room for a line feed after the bytes read.
      m_buffer(new char[std::max<std::size_t>(bufferSize, 2)]),
      m_capacity(std::max<std::size_t>(bufferSize, 2)) {}

// Shares the descriptor and copies the survey's form and line end, but fills a buffer of its own.
// What the surveyed pieces learnt of lead bytes is not taken over.
SourcePieces::SourcePieces(const SourcePieces& surveyed, std::uint64_t from, std::uint64_t length,
                           std::size_t bufferSize)
    : m_fd(surveyed.m_fd),
      m_textStart(surveyed.m_textStart),
      m_start(m_textStart + static_cast<off_t>(from)),
      m_unicodeAs(surveyed.m_unicodeAs),
      m_buffer(new char[std::max<std::size_t>(bufferSize, 2)]),
      m_capacity(std::max<std::size_t>(bufferSize, 2)),
      m_length(length),
      m_form(surveyed.m_form),
      m_lineEnd(surveyed.m_lineEnd),
      m_atTextStart(from == 0),
      m_wholeText(false) {}

void SourcePieces::moveToStretch(std::uint64_t from, std::uint64_t length) noexcept {
    m_start = m_textStart + static_cast<off_t>(from);
    m_length = length;
    m_atTextStart = from == 0;
    m_wholeText = false;
    // What was learnt of the lead bytes held for the bytes of the earlier stretch only.
    m_leads = {};
    m_sawLineFeed = false;
    m_readError = 0;
    m_shortened = false;
    rewind();
}

std::uint64_t SourcePieces::lineStartFrom(std::uint64_t at) const {
    if (at == 0) {
        return 0;
    }
    char block[4096];
    // Starts one byte early so that a line starting exactly at `at` counts: with `at` 5 and a line
    // feed at byte 4, the result is 5; with the next one at byte 7, it is 8.
    for (std::uint64_t from = at - 1; from < m_length;) {
        const auto count =
            static_cast<std::size_t>(std::min<std::uint64_t>(sizeof block, m_length - from));
        const ssize_t got = readFully(m_fd, block, count, m_start + static_cast<off_t>(from));
        if (got <= 0) {
            break;
        }
        if (const void* lineFeed = std::memchr(block, '\n', static_cast<std::size_t>(got))) {
            return from + static_cast<std::uint64_t>(static_cast<const char*>(lineFeed) - block) +
                   1;
        }
        from += static_cast<std::uint64_t>(got);
    }
    return m_length;
}

bool SourcePieces::survey(InputEncoding encoding, SourceSurvey& survey) {
    survey = {};
    // With no known length, readMore() reads on to a NUL or the file's end and cannot report the
    // text as shortened.
    m_length = UINT64_MAX;
    // Without a form, give() hands out unconverted bytes, which the encoding decision needs.
    m_form.reset();
    m_lineEnd = '\n';
    m_sawLineFeed = false;
    m_readError = 0;
    m_shortened = false;
    m_nulAt.reset();
    m_nulLine = 0;
    // UTF-16 is told by its first bytes, NULs and all.
    char head[kUtf16PatternBytes];
    const ssize_t headSize = readFully(m_fd, head, sizeof head, m_start);
    if (headSize < 0) {
        m_readError = errno;
        return false;
    }
    const std::string_view first(head, static_cast<std::size_t>(headSize));
    survey.utf16 = utf16Order(first, encoding).has_value();
    if (survey.utf16) {
        // No length or form is set here: UTF-16 text is not given in pieces.
        return true;
    }
    rewind();
    Utf8Decision decision(encoding);
    bool sawCarriageReturn = false;
    for (std::string_view piece = next(); !piece.empty(); piece = next()) {
        decision.read(piece);
        sawCarriageReturn = sawCarriageReturn || piece.find('\r') != std::string_view::npos;
    }
    if (m_readError != 0) {
        return false;
    }
    // Counts neither the NUL nor the line feed give() added to the last piece.
    survey.length = m_read;
    survey.utf8 = decision.decodesAsUtf8(survey.forms);
    m_length = survey.length;
    // Without a line feed, the pieces end at CRs, each then made a line feed.
    const bool carriageReturnsEndLines = !m_sawLineFeed && sawCarriageReturn;
    if (carriageReturnsEndLines) {
        m_lineEnd = '\r';
    }
    // Only UTF-8 given as such, or marked, can hold bytes that are none.
    const bool checksUtf8 = encoding == InputEncoding::Utf8 || hasUtf8Bom(first);
    m_form.emplace(survey.utf8, m_unicodeAs, carriageReturnsEndLines, checksUtf8);
    m_leads = {};
    if (code() == TextCode::Utf8) {
        // Every character stays as the source had it: no form to give back.
        survey.forms = {};
    }
    rewind();
    return true;
}

void SourcePieces::takeSurvey(SourceSurvey& survey) noexcept {
    m_length = survey.length;
    m_form.emplace(survey.utf8, m_unicodeAs, false);
    m_leads = {};
    m_lineEnd = '\n';
    // Stretches are surveyed only of text whose lines end with line feeds, so this holds without
    // reading.
    m_sawLineFeed = true;
    m_readError = 0;
    m_shortened = false;
    if (code() == TextCode::Utf8) {
        survey.forms = {};
    }
    rewind();
}

// A failed read is negative and so gives false, as a further byte does.
bool SourcePieces::endsAt(std::uint64_t length) const {
    char byte = 0;
    return readFully(m_fd, &byte, 1, m_start + static_cast<off_t>(length)) == 0;
}

// Leaves the survey's results, a read error and the shortened mark as they are.
void SourcePieces::rewind() noexcept {
    m_read = 0;
    m_filled = 0;
    m_given = 0;
    m_ended = false;
    m_gaveAny = false;
    m_givenTotal = 0;
    m_replaced = {};
    m_invalid = {};
    // `knownPaired` stays, so a later reading profits from a complete one.
    m_leads.markedAny = false;
}

std::string_view SourcePieces::next() {
    // What the last piece left behind moves to the front.
    if (m_given > 0) {
        std::memmove(m_buffer.get(), m_buffer.get() + m_given, m_filled - m_given);
        m_filled -= m_given;
        m_given = 0;
    }
    std::size_t searched = 0;  // bytes known to hold no line feed
    for (;;) {
        // The last line end makes the piece as long as possible: of "ab\ncd\nef" six bytes are
        // given, and "ef" moves to the front at the next call.
        const void* lineFeed = ::memrchr(m_buffer.get() + searched, m_lineEnd, m_filled - searched);
        if (lineFeed != nullptr) {
            m_sawLineFeed = true;
            return give(
                static_cast<std::size_t>(static_cast<const char*>(lineFeed) + 1 - m_buffer.get()),
                false);
        }
        // After a refill only the new bytes are searched, so a long line is not scanned again from
        // its start.
        searched = m_filled;
        if (m_ended) {
            // An empty text has given nothing yet, so it still gets one last piece; after that, or
            // after a text ending in a line end, the empty view tells the end.
            if (m_filled == 0 && m_gaveAny) {
                noteLeadsOfWholeText();
                return {};
            }
            const std::string_view last = give(m_filled, true);
            noteLeadsOfWholeText();
            return last;
        }
        readMore();
    }
}

void SourcePieces::readMore() {
    // One byte stays free for the added line feed: a capacity of 65536 holding 65535 bytes without
    // a line end grows to 131072.
    if (m_filled + 1 >= m_capacity) {
        // A line longer than the buffer: it grows to hold it.
        const std::size_t capacity = 2 * m_capacity;
        std::unique_ptr<char[]> grown(new char[capacity]);
        std::memcpy(grown.get(), m_buffer.get(), m_filled);
        m_buffer = std::move(grown);
        m_capacity = capacity;
    }
    const std::size_t room = m_capacity - 1 - m_filled;
    const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(room, m_length - m_read));
    if (count == 0) {
        m_ended = true;
        return;
    }
    char* const into = m_buffer.get() + m_filled;
    ssize_t got = readFully(m_fd, into, count, m_start + static_cast<off_t>(m_read));
    if (got < 0) {
        m_readError = errno;
        m_ended = true;
        return;
    }
    // The text ends at the file's end or at its first NUL.
    if (const void* nul = std::memchr(into, '\0', static_cast<std::size_t>(got))) {
        // The NUL and what follows it stay out of both counts below, so they are never given.
        got = static_cast<const char*>(nul) - into;
        m_ended = true;
        m_nulAt = m_read + static_cast<std::uint64_t>(got);
    } else if (static_cast<std::size_t>(got) < count) {
        m_ended = true;
    }
    m_filled += static_cast<std::size_t>(got);
    m_read += static_cast<std::uint64_t>(got);
    // Set when a surveyed length of 1000, say, yields only 900 bytes because the file ended or a
    // NUL turned up.
    if (m_ended && m_length != UINT64_MAX && m_read < m_length) {
        m_shortened = true;
    }
}

std::string_view SourcePieces::give(std::size_t size, bool last) {
    char* const text = m_buffer.get();
    // Counted in source bytes, before conversion changes `size`, since next() must skip what was
    // read, not what was given.
    m_given = size;
    if (m_form) {
        // `m_givenTotal` is still the total before this piece, which places its replacements and
        // invalid bytes within the whole text given.
        size = m_form->make({text, size}, text, !m_gaveAny && m_atTextStart, last, m_replaced,
                            m_invalid, m_givenTotal, &m_leads);
    } else if (last) {
        // Not surveyed: the bytes as they are, ended by a line feed.
        text[size++] = '\n';
    }
    m_gaveAny = true;
    m_givenTotal += size;
    return {text, size};
}

// A whole text read with every lead byte paired is read so again (the file
// watch tells where it changed): its lead bytes need no look again.
void SourcePieces::noteLeadsOfWholeText() noexcept {
    // A stretch, a failed read or a shortened text proves nothing of the whole.
    if (m_form && m_wholeText && m_read == m_length && m_readError == 0 && !m_shortened &&
        !m_leads.markedAny) {
        m_leads.knownPaired = true;
    }
}

std::uint64_t SourcePieces::nulLine() {
    if (!m_nulAt || m_nulLine != 0) {
        return m_nulLine;
    }
    // Rare: the text before the NUL is read once more, for its line ends.
    LineEnds ends;
    char buffer[64 * 1024];
    for (std::uint64_t done = 0; done < *m_nulAt;) {
        const auto count =
            static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buffer, *m_nulAt - done));
        const ssize_t got = readFully(m_fd, buffer, count, m_start + static_cast<off_t>(done));
        if (got <= 0) {
            break;
        }
        ends.count({buffer, static_cast<std::size_t>(got)});
        done += static_cast<std::uint64_t>(got);
    }
    m_nulLine = ends.lineAfter();
    return m_nulLine;
}

}  // namespace ruleweave
