#pragma once

// Carries fixed names (see "Naming style" in docs/architecture.md):
// LoadSourceFile, LoadClipboardText.

#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "conversion_state.h"
#include "encoding_detection.h"
#include "look_alikes.h"
#include "quoted_roles.h"
#include "text_code.h"
#include "utf16.h"

namespace ruleweave {

enum class InputEncoding {
    Auto,      // recognised by recogniseEncoding
    ShiftJis,  // the bytes as they are
    Utf8,      // converted from UTF-8
    Utf16,     // converted from UTF-16 (byte order by its mark or zero bytes)
};

// A stream (pipe, FIFO, device) is read no further than the parser can take:
// through its 5000th line feed, where the records overflow at the latest, and
// never past this much text.
inline constexpr std::size_t kStreamTextLimit = std::size_t{64} << 20;
inline constexpr int kStreamLineFeeds = 5000;

// Why opening the source file failed. Only the first five have a message of
// their own.
enum class FileError {
    None,
    NoSuchFile,
    TooManyOpenFiles,
    AccessDenied,
    InvalidAccessCode,
    SymbolicLinkLoop,  // a link on the path leads round to itself
    // Another cause of a failed open, or a failed read: reported with the
    // system's reason.
    Unreported,
    // A text the loaders do not take: a stream with more than kStreamTextLimit
    // bytes of text, a file whose text memory cannot hold, or a stream given
    // up on while it sent nothing. Rejected with the parser's general text,
    // after the file's name.
    TextTooLong,
};

FileError fileErrorFromErrno(int error) noexcept;
// The message shown alone for a failed open; nullptr when there is none.
const char* fileErrorMessage(FileError error) noexcept;

struct LoadResult {
    FileError error = FileError::None;
    int systemError = 0;  // errno of the failed call, 0 when there is none
    // The text was UTF-8 or UTF-16: every character of the source text is
    // then as encoding to code page 932 writes it.
    bool decodedFromUnicode = false;
    bool ok() const noexcept { return error == FileError::None; }
};

// The byte order of text that is decoded as UTF-16 as `encoding` says;
// nothing for any other text. Only its first kUtf16PatternBytes tell.
std::optional<ByteOrder> utf16Order(std::string_view bytes, InputEncoding encoding);

// Where a text ends, found while it is read: at its first NUL (in UTF-16
// text, told by its first kUtf16PatternBytes, at its first NUL code unit),
// and a stream's also through the kStreamLineFeeds-th line feed that ends a
// record (in quoted CSV, one outside quotes). Nothing is read past that end.
class TextEnd {
public:
    enum class Source { File, Stream };
    // `quoted`: the text is read as quoted CSV, whose line feeds within
    // quotes end no record and count for no stream's cut.
    TextEnd(InputEncoding encoding, Source source, bool quoted = false);

    // Looks at the bytes read so far, `text`, which start with those of the
    // earlier calls; `atEnd` when no more will come. True when the text has
    // ended; length() is then its length.
    bool ended(std::string_view text, bool atEnd);
    // The text's length in the bytes looked at last.
    std::size_t length() const noexcept { return m_length; }
    // The byte order of UTF-16 text, once decided; nothing for other text.
    const std::optional<ByteOrder>& utf16() const noexcept { return m_utf16; }
    // Whether the text ended at a NUL (a NUL code unit in UTF-16).
    bool cutAtNul() const noexcept { return m_cutAtNul; }

private:
    bool endedInBytes(std::string_view text);
    bool endedInUtf16(std::string_view text);
    // Whether the byte or UTF-16 code unit `unit`, the next of the text, is a
    // line feed that ends a record, as the scanner of the text's format reads it.
    bool endsRecord(unsigned unit) noexcept;
    // The first line feed in [from, to) that ends a record, or nullptr.
    const char* nextRecordEnd(const char* from, const char* to) noexcept;

    InputEncoding m_encoding;
    bool m_stream;
    bool m_quoted;
    // Where a quoted CSV text stands, as the quoted scanner reads it.
    quoted::RecordEnds m_recordEnds;
    bool m_decided;
    std::optional<ByteOrder> m_utf16;
    std::size_t m_scanned = 0;  // bytes looked at for the end
    std::size_t m_length = 0;
    int m_lineFeeds = 0;
    bool m_cutAtNul = false;
};

// A read as large as a stream may bring at once: only the pages written ever
// take memory, and a device that fills any read (/dev/zero) takes no more
// than the text it gives. The window waits for events between two reads, so
// a device that always has more (/dev/urandom) leaves it answering.
inline constexpr std::size_t kReadStep = 256 * 1024;

// What one read step of a text read to its end came to.
struct StreamStep {
    enum class Outcome {
        More,    // the text goes on
        Ended,   // the text ended, or the source did, or the room is full
        Again,   // nothing to read now (a source that does not block)
        Failed,  // the read failed: `error` says why
    };
    Outcome outcome = Outcome::More;
    int error = 0;
};

// One read step of a text read to its end, the same for the loader and
// the window: up to kReadStep more bytes appended to `text` (a std::string,
// or any text with data(), size() and resize()), no further than `room`
// bytes in all, by `read(into, count, at)` (`at`: the bytes of text before
// them), which returns as read(2) does. Once
// the text has ended, `text` is cut where `end` found its end.
template <typename Text, typename Read>
StreamStep readStreamStep(Text& text, std::size_t room, TextEnd& end, Read&& read) {
    const std::size_t used = text.size();
    const std::size_t count = std::min(kReadStep, room - used);
    ssize_t got = 0;
    if (count > 0) {
        text.resize(used + count);
        do {
            got = read(text.data() + used, count, used);
        } while (got < 0 && errno == EINTR);
        const int error = errno;
        text.resize(used + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
        if (got < 0) {
            if (error == EAGAIN || error == EWOULDBLOCK) {
                return {StreamStep::Outcome::Again, 0};
            }
            return {StreamStep::Outcome::Failed, error};
        }
    }
    const bool atEnd = got == 0 || text.size() >= room;
    if (end.ended(std::string_view(text.data(), text.size()), atEnd) || atEnd) {
        text.resize(end.length());
        return {StreamStep::Outcome::Ended, 0};
    }
    return {StreamStep::Outcome::More, 0};
}

// The line ends of a text, counted a stretch at a time: line feeds, or CRs
// in a text that holds none.
struct LineEnds {
    std::uint64_t lineFeeds = 0;
    std::uint64_t carriageReturns = 0;

    void count(std::string_view bytes) noexcept;
    // UTF-16 code units, an even number of bytes.
    void countUtf16(std::string_view units, ByteOrder order) noexcept;
    // The line just after the text's end, from 1: where a NUL that ends it is.
    std::uint64_t lineAfter() const noexcept {
        return 1 + (lineFeeds > 0 ? lineFeeds : carriageReturns);
    }
};

// The same for the bytes of a whole text, UTF-16 in the byte order `utf16`.
std::uint64_t lineAfter(std::string_view text, const std::optional<ByteOrder>& utf16) noexcept;

// Whether a text other than UTF-16 is decoded as UTF-8, decided as the
// loaders decide it, over a text read a piece at a time (each piece ending
// between characters).
class Utf8Decision {
public:
    explicit Utf8Decision(InputEncoding encoding) : m_encoding(encoding) {}
    // For a stretch read on its own, after a line feed: `byteOrderMark` as
    // the whole text starts.
    Utf8Decision(InputEncoding encoding, bool byteOrderMark)
        : m_encoding(encoding), m_recognition(EncodingRecognition::after(byteOrderMark)) {}
    void read(std::string_view piece);
    // What the decision of the stretch after this text read, as reading on
    // through it would have.
    void add(const Utf8Decision& later) noexcept {
        m_recognition.add(later.m_recognition);
        m_noted.add(later.m_noted);
    }
    // True where the text is decoded as UTF-8; `forms` has then noted the
    // look-alike forms it holds.
    bool decodesAsUtf8(LookAlikeForms& forms) const;

private:
    InputEncoding m_encoding;
    EncodingRecognition m_recognition;  // what Auto decides by
    LookAlikeForms m_noted;             // what chosen UTF-8 holds
};

// Whether a text ends its lines with CR alone, as classic Mac exports do: it
// holds a CR and no line feed at all. Each of its CRs then ends a line as a
// line feed would; a text holding a line feed keeps its CRs, which the
// scanners skip.
bool endsLinesWithCarriageReturns(std::string_view text) noexcept;

// The loaders' common form: the bytes up to the first NUL, decoded to
// Shift_JIS as `encoding` says (a lone lead byte of Shift_JIS text written as
// "?"), CRs made line feeds where they alone end the lines, with a line feed
// at the end, NUL-terminated.
// UTF-16 text (chosen, or recognised by recogniseUtf16) is converted first and
// then cut at its first NUL. `forms`, when given, notes the look-alike forms of
// decoded text. Text decoded from Unicode is held as `unicodeAs` says.
SourceBuffer makeSourceText(std::string_view bytes, InputEncoding encoding,
                            LookAlikeForms* forms = nullptr, TextCode unicodeAs = TextCode::Cp932);

// Opens a source file for reading as LoadSourceFile does; -1 with errno set
// where it cannot be opened.
int openSourceFile(const std::string& path);

// Reads the file named by state.FileName into state.SourceText. A FIFO that
// no program writes to counts as empty; it is never waited on.
LoadResult LoadSourceFile(ConversionState& state, InputEncoding encoding = InputEncoding::Auto);

// Reads the open file `fd` into state.SourceText: a regular file up to its
// first NUL or its end, a stream up to its first NUL, through its 5000th line
// feed or to its end, whichever comes first.
// `quoted` as TextEnd takes it. A text decoded from UTF-8 or UTF-16 is held
// as `unicodeAs` says (state.sourceCode tells which code the text is in).
LoadResult loadOpenFile(int fd, ConversionState& state, InputEncoding encoding, bool quoted = false,
                        TextCode unicodeAs = TextCode::Cp932);

// Gives state.SourceText a stream's text read elsewhere (without blocking,
// say), as loadOpenFile would: `text` is what was read, cut where `end`
// found the text's end. A text longer than `longest` is refused as too long:
// a stream's limit, or for a regular file read through a pipe, its size.
LoadResult loadStreamText(std::string_view text, const TextEnd& end, ConversionState& state,
                          InputEncoding encoding, std::size_t longest = kStreamTextLimit);

// The clipboard as the loader sees it; the window supplies the real one.
class ClipboardAccess {
public:
    virtual ~ClipboardAccess() = default;
    virtual void open() = 0;
    // The clipboard's plain text, all its bytes as the clipboard holds them
    // (UTF-8 for the desktop's Unicode text), possibly ending in NUL; nothing
    // when the clipboard holds no text.
    virtual std::optional<std::string> textBlock() = 0;
    virtual void close() = 0;
};

// Copies the clipboard's text into state.SourceText, decoded as `encoding`
// says; false when it holds none.
bool LoadClipboardText(ConversionState& state, ClipboardAccess& clipboard,
                       InputEncoding encoding = InputEncoding::Auto);

}  // namespace ruleweave
