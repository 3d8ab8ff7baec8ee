#include "source_loading.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "cp932.h"
#include "encoding_detection.h"
#include "file_descriptor.h"
#include "messages.h"
#include "prefault.h"
#include "source_form.h"
#include "utf16.h"

namespace ruleweave {

namespace {

std::string_view upToFirstNul(std::string_view bytes) noexcept {
    const void* nul = std::memchr(bytes.data(), '\0', bytes.size());
    return nul == nullptr ? bytes : bytes.substr(0, static_cast<const char*>(nul) - bytes.data());
}

// Whether the text is read as UTF-8; where it is, `forms` has noted the
// look-alike forms it holds.
bool decodesAsUtf8(std::string_view text, InputEncoding encoding, LookAlikeForms& forms) {
    Utf8Decision decision(encoding);
    decision.read(text);
    return decision.decodesAsUtf8(forms);
}

// What a loader hands on: the loaders' form of a text, the code it is held
// in, whether it was decoded from UTF-8 or UTF-16, and what code page 932
// could not hold of it.
struct FinishedText {
    SourceBuffer text;
    TextCode code = TextCode::Cp932;
    bool decodedFromUnicode = false;
    Cp932Replacements replaced;
    InvalidUtf8 invalid;
};

// `text` made the loaders' form in `target`, which has room for its bytes
// and two more and may be the buffer that holds the text itself: no second
// copy of the text, and no fresh pages to map.
FinishedText finished(std::string_view text, bool utf8, TextCode unicodeAs, SourceBuffer target,
                      bool checksUtf8 = false) {
    const SourceForm form(utf8, unicodeAs, endsLinesWithCarriageReturns(text), checksUtf8);
    FinishedText finished;
    finished.code = form.code();
    finished.decodedFromUnicode = utf8;
    const std::size_t size =
        form.make(text, target.get(), true, true, finished.replaced, finished.invalid);
    // The pages a shorter text no longer reaches go back while the table is built.
    const std::size_t used = size + 1;
    if (text.size() + 2 > used) {
        releasePages(target.get() + used, text.size() + 2 - used);
    }
    target[size] = '\0';
    finished.text = std::move(target);
    return finished;
}

// The loaders' form of `size` bytes of text in `buffer`, which has room for
// two more: Shift_JIS and UTF-8 in place, UTF-16 (in the byte order `utf16`)
// converted, and cut at its first NUL, into a new buffer. Text decoded from
// Unicode is held as `unicodeAs`.
FinishedText finishSourceText(SourceBuffer buffer, std::size_t size, InputEncoding encoding,
                              std::optional<ByteOrder> utf16, LookAlikeForms& forms,
                              TextCode unicodeAs = TextCode::Cp932) {
    const std::string_view text(buffer.get(), size);
    if (utf16) {
        const std::string utf8 = utf16ToUtf8(text, *utf16);
        const std::string_view decoded = upToFirstNul(utf8);
        forms.note(decoded);
        return finished(decoded, true, unicodeAs, SourceBuffer(new char[decoded.size() + 2]));
    }
    const bool utf8 = decodesAsUtf8(text, encoding, forms);
    // Only UTF-8 given as such, or marked, can hold bytes that are none.
    const bool checksUtf8 = encoding == InputEncoding::Utf8 || hasUtf8Bom(text);
    return finished(text, utf8, unicodeAs, std::move(buffer), checksUtf8);
}

// The same for `got` bytes read whole: UTF-16 is converted before it is cut
// at a NUL, any other text is cut at its first NUL.
FinishedText finishWholeText(SourceBuffer buffer, std::size_t got, InputEncoding encoding,
                             LookAlikeForms& forms, TextCode unicodeAs = TextCode::Cp932) {
    const std::string_view bytes(buffer.get(), got);
    const std::optional<ByteOrder> utf16 = utf16Order(bytes, encoding);
    const std::size_t size = utf16 ? got : upToFirstNul(bytes).size();
    return finishSourceText(std::move(buffer), size, encoding, utf16, forms, unicodeAs);
}

// No source text, and nothing known of one.
void clearSource(ConversionState& state) {
    state.SourceText.reset();
    state.sourceCode = TextCode::Cp932;
    state.sourceForms = {};
    state.sourceReplacements = {};
    state.sourceInvalidUtf8 = {};
    state.sourceNulLine = 0;
}

// Gives `state` the finished text.
LoadResult loadedInto(ConversionState& state, FinishedText finished) {
    state.SourceText = std::move(finished.text);
    state.sourceCode = finished.code;
    state.sourceReplacements = finished.replaced;
    state.sourceInvalidUtf8 = finished.invalid;
    if (finished.code == TextCode::Utf8) {
        // Every character is as the source had it: no form to give back.
        state.sourceForms = {};
    }
    LoadResult loaded;
    loaded.decodedFromUnicode = finished.decodedFromUnicode;
    return loaded;
}

// A buffer of fixed room, as readStreamStep fills it.
class FixedText {
public:
    explicit FixedText(char* data) : m_data(data) {}
    char* data() const noexcept { return m_data; }
    std::size_t size() const noexcept { return m_size; }
    void resize(std::size_t size) noexcept { m_size = size; }

private:
    char* m_data;
    std::size_t m_size = 0;
};

// Reads a stream whose length is unknown (pipe, FIFO, device) into `buffer`,
// which keeps room for two more bytes, and sets `size` to its text as `end`
// finds it; `end` then knows its byte order if it is UTF-16.
FileError readStream(int fd, SourceBuffer& buffer, std::size_t& size, TextEnd& end) {
    // Room for the most a stream may bring, and one byte past it to tell a
    // text that is too long. Nothing is copied as the text grows.
    constexpr std::size_t kMostRead = kStreamTextLimit + 1;
    buffer.reset(new char[kMostRead + 2]);
    FixedText text(buffer.get());
    const auto read = [fd](char* into, std::size_t count, std::size_t) {
        return readSome(fd, into, count);
    };
    for (;;) {
        const StreamStep step = readStreamStep(text, kMostRead, end, read);
        if (step.outcome == StreamStep::Outcome::Failed) {
            errno = step.error;
            return FileError::Unreported;
        }
        if (step.outcome == StreamStep::Outcome::Ended) {
            break;
        }
    }
    size = text.size();
    return size > kStreamTextLimit ? FileError::TextTooLong : FileError::None;
}

// A buffer of `capacity` bytes, or nothing where memory has no room for it.
SourceBuffer bufferOf(std::size_t capacity) {
    return SourceBuffer(new (std::nothrow) char[capacity]);
}

std::size_t physicalMemory() noexcept {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    return pages > 0 && pageSize > 0 ? static_cast<std::size_t>(pages) * pageSize : 0;
}

// Reads a regular file into `buffer`, which keeps room for two more bytes, and
// sets `size` to its text as `end` finds it. Its length is only where reading
// starts from: a file in /proc says 0 and has text, and a file may grow while
// it is read. Nothing is read past the text's end, so a file of zeros after a
// little text (a sparse file of any size) costs no more than the text.
FileError readRegularFile(int fd, std::size_t length, SourceBuffer& buffer, std::size_t& size,
                          TextEnd& end) {
    // A file larger than memory (a sparse one, most likely) is read into a
    // buffer that grows with its text.
    constexpr std::size_t kFirstCapacity = std::size_t{64} << 20;
    std::size_t capacity = length < physicalMemory() ? length + 2 : kFirstCapacity;
    buffer = bufferOf(capacity);
    if (!buffer && capacity > kFirstCapacity) {
        capacity = kFirstCapacity;
        buffer = bufferOf(capacity);
    }
    if (!buffer) {
        return FileError::TextTooLong;
    }
    size = 0;
    for (;;) {
        if (size + 2 == capacity) {
            // Full: a look past the length tells a file that has more.
            char more[4096];
            const ssize_t got = readSome(fd, more, sizeof more);
            if (got < 0) {
                return FileError::Unreported;
            }
            if (got == 0) {
                break;
            }
            const std::size_t grown =
                std::max(2 * capacity, size + static_cast<std::size_t>(got) + kReadStep);
            SourceBuffer larger = bufferOf(grown);
            if (!larger) {
                return FileError::TextTooLong;
            }
            std::memcpy(larger.get(), buffer.get(), size);
            std::memcpy(larger.get() + size, more, static_cast<std::size_t>(got));
            buffer = std::move(larger);
            capacity = grown;
            size += static_cast<std::size_t>(got);
        } else {
            // The read fills every page, so they are mapped in one go and not
            // cleared first.
            // Each read as long as all before it: few reads for a large
            // text, and never much read past a NUL near its start.
            const std::size_t step = std::min(capacity - 2 - size, std::max(size, 16 * kReadStep));
            prefaultForWriting(buffer.get() + size, step);
            const ssize_t got = readSome(fd, buffer.get() + size, step);
            if (got < 0) {
                return FileError::Unreported;
            }
            if (got == 0) {
                break;
            }
            size += static_cast<std::size_t>(got);
        }
        if (end.ended({buffer.get(), size}, false)) {
            size = end.length();
            return FileError::None;
        }
    }
    end.ended({buffer.get(), size}, true);
    size = end.length();
    return FileError::None;
}

}  // namespace

TextEnd::TextEnd(InputEncoding encoding, Source source, bool quoted)
    : m_encoding(encoding),
      m_stream(source == Source::Stream),
      m_quoted(quoted),
      m_decided(encoding != InputEncoding::Auto && encoding != InputEncoding::Utf16) {}

bool TextEnd::ended(std::string_view text, bool atEnd) {
    m_length = text.size();
    if (!m_decided) {
        // UTF-16 is told by its first bytes, NULs and all.
        if (text.size() < kUtf16PatternBytes && !atEnd) {
            return false;
        }
        m_decided = true;
        m_utf16 = utf16Order(text, m_encoding);
    }
    return m_utf16 ? endedInUtf16(text) : endedInBytes(text);
}

bool TextEnd::endedInBytes(std::string_view text) {
    const char* const from = text.data() + m_scanned;
    const void* nul = std::memchr(from, '\0', text.size() - m_scanned);
    const char* const textEnd =
        nul != nullptr ? static_cast<const char*>(nul) : text.data() + text.size();
    if (m_stream) {
        for (const char* at = from; (at = nextRecordEnd(at, textEnd)) != nullptr; ++at) {
            if (++m_lineFeeds == kStreamLineFeeds) {
                m_length = static_cast<std::size_t>(at + 1 - text.data());
                return true;
            }
        }
    }
    m_scanned = m_length = static_cast<std::size_t>(textEnd - text.data());
    m_cutAtNul = nul != nullptr;
    return nul != nullptr;
}

bool TextEnd::endedInUtf16(std::string_view text) {
    for (; m_scanned + 2 <= text.size(); m_scanned += 2) {
        const auto first = static_cast<unsigned char>(text[m_scanned]);
        const auto second = static_cast<unsigned char>(text[m_scanned + 1]);
        const unsigned unit =
            *m_utf16 == ByteOrder::LittleEndian ? second << 8 | first : first << 8 | second;
        if (unit == 0) {
            m_length = m_scanned;
            m_cutAtNul = true;
            return true;
        }
        if (m_stream && endsRecord(unit) && ++m_lineFeeds == kStreamLineFeeds) {
            m_length = m_scanned + 2;
            return true;
        }
    }
    return false;
}

const char* TextEnd::nextRecordEnd(const char* from, const char* to) noexcept {
    if (!m_quoted) {
        return static_cast<const char*>(
            std::memchr(from, '\n', static_cast<std::size_t>(to - from)));
    }
    for (; from < to; ++from) {
        if (endsRecord(static_cast<unsigned char>(*from))) {
            return from;
        }
    }
    return nullptr;
}

// A UTF-16 code unit past 0xFF is a character beyond ASCII, as any byte
// past 0x7F is.
bool TextEnd::endsRecord(unsigned unit) noexcept {
    if (!m_quoted) {
        return unit == '\n';
    }
    return m_recordEnds.endsRecord(static_cast<unsigned char>(std::min(unit, 0xFFu)));
}

void LineEnds::count(std::string_view bytes) noexcept {
    lineFeeds += static_cast<std::uint64_t>(std::count(bytes.begin(), bytes.end(), '\n'));
    carriageReturns += static_cast<std::uint64_t>(std::count(bytes.begin(), bytes.end(), '\r'));
}

void LineEnds::countUtf16(std::string_view units, ByteOrder order) noexcept {
    const std::size_t low = order == ByteOrder::LittleEndian ? 0 : 1;
    for (std::size_t at = 0; at + 2 <= units.size(); at += 2) {
        if (units[at + 1 - low] == '\0') {
            lineFeeds += units[at + low] == '\n' ? 1 : 0;
            carriageReturns += units[at + low] == '\r' ? 1 : 0;
        }
    }
}

std::uint64_t lineAfter(std::string_view text, const std::optional<ByteOrder>& utf16) noexcept {
    LineEnds ends;
    if (utf16) {
        ends.countUtf16(text, *utf16);
    } else {
        ends.count(text);
    }
    return ends.lineAfter();
}

std::optional<ByteOrder> utf16Order(std::string_view bytes, InputEncoding encoding) {
    if (encoding == InputEncoding::Utf16) {
        return utf16ByteOrder(bytes);
    }
    return encoding == InputEncoding::Auto ? recogniseUtf16(bytes) : std::nullopt;
}

void Utf8Decision::read(std::string_view piece) {
    if (m_encoding == InputEncoding::Utf8) {
        m_noted.note(piece);
    } else if (m_encoding == InputEncoding::Auto) {
        m_recognition.read(piece);
    }
}

bool Utf8Decision::decodesAsUtf8(LookAlikeForms& forms) const {
    if (m_encoding == InputEncoding::Utf8) {
        forms.add(m_noted);
        return true;
    }
    return m_encoding == InputEncoding::Auto && m_recognition.result(&forms) == TextEncoding::Utf8;
}

bool endsLinesWithCarriageReturns(std::string_view text) noexcept {
    return std::memchr(text.data(), '\n', text.size()) == nullptr &&
           std::memchr(text.data(), '\r', text.size()) != nullptr;
}

FileError fileErrorFromErrno(int error) noexcept {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
        case ENAMETOOLONG:
            return FileError::NoSuchFile;
        case ELOOP:
            return FileError::SymbolicLinkLoop;
        case EMFILE:
        case ENFILE:
            return FileError::TooManyOpenFiles;
        case EACCES:
        case EPERM:
        case EISDIR:
            return FileError::AccessDenied;
        case EINVAL:
            return FileError::InvalidAccessCode;
        default:
            return FileError::Unreported;
    }
}

const char* fileErrorMessage(FileError error) noexcept {
    switch (error) {
        case FileError::NoSuchFile:
            return messages::kNoSuchFile;
        case FileError::TooManyOpenFiles:
            return messages::kTooManyOpenFiles;
        case FileError::AccessDenied:
            return messages::kAccessDenied;
        case FileError::InvalidAccessCode:
            return messages::kInvalidAccessCode;
        case FileError::SymbolicLinkLoop:
            return messages::kSymbolicLinkLoop;
        case FileError::None:
        case FileError::Unreported:
        case FileError::TextTooLong:
            break;
    }
    return nullptr;
}

SourceBuffer makeSourceText(std::string_view bytes, InputEncoding encoding, LookAlikeForms* forms,
                            TextCode unicodeAs) {
    SourceBuffer buffer(new char[bytes.size() + 2]);
    if (!bytes.empty()) {
        std::memcpy(buffer.get(), bytes.data(), bytes.size());
    }
    LookAlikeForms unused;
    return finishWholeText(std::move(buffer), bytes.size(), encoding,
                           forms != nullptr ? *forms : unused, unicodeAs)
        .text;
}

int openSourceFile(const std::string& path) {
    // Opened without waiting for a writer, as a FIFO would have it; the
    // first read tells whether there is one.
    return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
}

LoadResult LoadSourceFile(ConversionState& state, InputEncoding encoding) {
    clearSource(state);
    const FileDescriptor file(openSourceFile(state.FileName));
    if (file.get() < 0) {
        return {fileErrorFromErrno(errno), errno};
    }
    return loadOpenFile(file.get(), state, encoding);
}

LoadResult loadOpenFile(int fd, ConversionState& state, InputEncoding encoding, bool quoted,
                        TextCode unicodeAs) {
    clearSource(state);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        return {FileError::Unreported, errno};
    }
    // A folder cannot be opened as a file: access is refused.
    if (S_ISDIR(info.st_mode)) {
        return {FileError::AccessDenied, EISDIR};
    }
    // The text is read straight into the source text, with room for the line
    // feed and the NUL, instead of into a copy of it.
    const bool regular = S_ISREG(info.st_mode);
    TextEnd end(encoding, regular ? TextEnd::Source::File : TextEnd::Source::Stream, quoted);
    SourceBuffer buffer;
    std::size_t size = 0;
    const FileError error =
        regular ? readRegularFile(fd, static_cast<std::size_t>(info.st_size), buffer, size, end)
                : readStream(fd, buffer, size, end);
    if (error != FileError::None) {
        return {error, error == FileError::Unreported ? errno : 0};
    }
    const std::uint64_t nulLine = end.cutAtNul() ? lineAfter({buffer.get(), size}, end.utf16()) : 0;
    const LoadResult loaded =
        loadedInto(state, finishSourceText(std::move(buffer), size, encoding, end.utf16(),
                                           state.sourceForms, unicodeAs));
    state.sourceNulLine = nulLine;
    return loaded;
}

LoadResult loadStreamText(std::string_view text, const TextEnd& end, ConversionState& state,
                          InputEncoding encoding, std::size_t longest) {
    clearSource(state);
    if (text.size() > longest) {
        return {FileError::TextTooLong, 0};
    }
    SourceBuffer buffer(new char[text.size() + 2]);
    if (!text.empty()) {
        std::memcpy(buffer.get(), text.data(), text.size());
    }
    return loadedInto(state, finishSourceText(std::move(buffer), text.size(), encoding, end.utf16(),
                                              state.sourceForms));
}

bool LoadClipboardText(ConversionState& state, ClipboardAccess& clipboard, InputEncoding encoding) {
    clearSource(state);
    // The clipboard is shared with every other program: closed on every way out.
    struct OpenClipboard {
        explicit OpenClipboard(ClipboardAccess& access) : clipboard(access) { clipboard.open(); }
        ~OpenClipboard() { clipboard.close(); }
        ClipboardAccess& clipboard;
    } open(clipboard);
    const std::optional<std::string> block = clipboard.textBlock();
    if (!block) {
        return false;
    }
    state.SourceText = makeSourceText(*block, encoding, &state.sourceForms);
    return true;
}

}  // namespace ruleweave
