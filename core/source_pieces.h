#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "cp932.h"
#include "look_alikes.h"
#include "source_form.h"
#include "source_loading.h"
#include "text_code.h"
#include "text_pieces.h"

namespace ruleweave {

// What a first reading of a file's text decides, as the loader decides it
// before converting anything.
struct SourceSurvey {
    bool utf16 = false;        // UTF-16 text, which is only read whole
    bool utf8 = false;         // UTF-8 text, converted to code page 932
    std::uint64_t length = 0;  // bytes of text: up to the first NUL, or all
    LookAlikeForms forms;      // the look-alike forms UTF-8 output gives back
};

// A regular file's text read through one small buffer, a piece of whole lines
// at a time, as often as a reader needs it: the text the loader would give
// whole (cut at its first NUL, UTF-8 converted to code page 932, lone lead
// bytes of Shift_JIS marked, CRs that alone end the lines made line feeds, a
// line feed added at the end). A large file then takes memory only for
// its longest line, and no page is mapped for the text twice over. Reading starts at the
// descriptor's offset when the pieces are made, and leaves the offset alone.
class SourcePieces final : public TextPieces {
public:
    // UTF-8 text surveyed as such is held as `unicodeAs` says.
    explicit SourcePieces(int fd, std::size_t bufferSize = 64 * 1024,
                          TextCode unicodeAs = TextCode::Cp932);

    // Reads the text through once and decides its encoding; the pieces then
    // start again at the beginning. Without a survey the bytes come as they
    // are. False where reading failed.
    bool survey(InputEncoding encoding, SourceSurvey& survey);
    // The stretch of `length` bytes from `from` of a surveyed text, read as
    // the whole text's pieces give it there; `from` and `from + length` lie
    // after line feeds (or at the text's ends), as the pieces' ends do.
    SourcePieces(const SourcePieces& surveyed, std::uint64_t from, std::uint64_t length,
                 std::size_t bufferSize);
    // Pieces of a stretch move on to another stretch of the same text,
    // keeping the buffer they have grown.
    void moveToStretch(std::uint64_t from, std::uint64_t length) noexcept;
    // The survey made of the text in stretches (of a text whose lines end
    // with line feeds and that holds no NUL), as survey() would have found
    // it; `survey.forms` is cleared where the text is kept in UTF-8.
    void takeSurvey(SourceSurvey& survey) noexcept;
    // Whether the file's text ends `length` bytes in: nothing to read there.
    bool endsAt(std::uint64_t length) const;
    void rewind() noexcept override;
    std::string_view next() override;

    // The code the pieces are in, once surveyed.
    TextCode code() const noexcept { return m_form ? m_form->code() : TextCode::Cp932; }
    // What code page 932 could not hold of the text read since the pieces
    // last started again, with its place in the text they gave.
    const Cp932Replacements& replacements() const noexcept { return m_replaced; }
    // The same for the bytes that were no UTF-8 (UTF-8 given as such, or
    // marked by a byte-order mark).
    const InvalidUtf8& invalidUtf8() const noexcept { return m_invalid; }
    // Where the text ended at a NUL: the line the NUL is on, from 1; 0 where
    // the file holds none in its text.
    std::uint64_t nulLine();

    // Bytes of text surveyed, and whether its lines end with line feeds
    // (rather than CRs alone).
    std::uint64_t length() const noexcept { return m_length; }
    bool endsLinesWithLineFeeds() const noexcept { return m_lineEnd == '\n'; }
    // Where the first line that starts `at` bytes into the text or later
    // starts: just past the first line feed from at - 1 on, or the text's
    // length. Reads the file as it is, leaving the pieces alone.
    std::uint64_t lineStartFrom(std::uint64_t at) const;
    // Whether a line feed of the text itself (not the one added at its end)
    // ended a piece given so far.
    bool sawLineFeed() const noexcept { return m_sawLineFeed; }
    // Bytes given since the pieces last started again.
    std::uint64_t givenBytes() const noexcept { return m_givenTotal; }

    // errno of a read that failed, ending the text early; 0 when none did.
    int readError() const noexcept { return m_readError; }
    // Whether the text came out shorter than the survey found it.
    bool shortened() const noexcept { return m_shortened; }

private:
    void readMore();
    // Hands out the first `size` bytes of the buffer in the loaders' form;
    // `last`: they end the text.
    std::string_view give(std::size_t size, bool last);
    // At the end of a reading: what it found of the lead bytes holds for the next.
    void noteLeadsOfWholeText() noexcept;

    const int m_fd;
    const off_t m_textStart;  // where the whole text starts in the file
    off_t m_start;            // where these pieces start
    const TextCode m_unicodeAs;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_capacity;
    std::uint64_t m_length = UINT64_MAX;  // text to read, once surveyed
    // How the text becomes the loaders' form, as a survey decided; without
    // one the bytes come as they are.
    std::optional<SourceForm> m_form;
    // What ends a line: CR in a text that holds no line feed (each CR then
    // given as one), else the line feed.
    char m_lineEnd = '\n';
    bool m_sawLineFeed = false;
    // Where the reading is.
    std::uint64_t m_read = 0;  // text bytes read from the file
    std::size_t m_filled = 0;  // bytes in the buffer
    std::size_t m_given = 0;   // of which the last piece took these
    bool m_ended = false;      // no more text to read
    bool m_gaveAny = false;
    bool m_atTextStart = true;       // the first piece starts the text: a BOM there is left out
    bool m_wholeText = true;         // the pieces read the whole text, not a stretch of it
    LeadBytes m_leads;               // of a Shift_JIS text: whether they pair, as read so far
    std::uint64_t m_givenTotal = 0;  // bytes of text given since starting again
    Cp932Replacements m_replaced;
    InvalidUtf8 m_invalid;
    std::optional<std::uint64_t> m_nulAt;  // text bytes before the NUL
    std::uint64_t m_nulLine = 0;
    int m_readError = 0;
    bool m_shortened = false;
};

}  // namespace ruleweave
