#include "source_loading.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "cp932.h"
#include "encoding_detection.h"
#include "file_descriptor.h"
#include "messages.h"
#include "prefault.h"
#include "utf16.h"

namespace ruleweave {

namespace {

std::string_view upToFirstNul(std::string_view bytes) noexcept {
    const void* nul = std::memchr(bytes.data(), '\0', bytes.size());
    return nul == nullptr ? bytes : bytes.substr(0, static_cast<const char*>(nul) - bytes.data());
}

std::string_view withoutUtf8Bom(std::string_view text) noexcept {
    return hasUtf8Bom(text) ? text.substr(3) : text;
}

// Whether the text is read as UTF-8; where it is, `forms` has noted the
// look-alike forms it holds.
bool decodesAsUtf8(std::string_view text, InputEncoding encoding, LookAlikeForms& forms) {
    Utf8Decision decision(encoding);
    decision.read(text);
    return decision.decodesAsUtf8(forms);
}

// Ends the `size` bytes of text in `buffer`, which has room for two more, with
// a line feed where it has none, and a NUL.
SourceBuffer terminated(SourceBuffer buffer, std::size_t size) {
    if (size == 0 || buffer[size - 1] != '\n') {
        buffer[size++] = '\n';
    }
    buffer[size] = '\0';
    return buffer;
}

// UTF-8 text converted into `target`, which has room for its bytes and two
// more: code page 932 takes no more bytes than UTF-8, so `target` may be the
// buffer that holds the text itself.
SourceBuffer sourceFromUtf8(std::string_view utf8, SourceBuffer target) {
    utf8 = withoutUtf8Bom(utf8);
    const std::size_t size = utf8ToCp932InPlace(utf8, target.get());
    // The pages the shorter text no longer reaches go back while the table is built.
    const std::size_t kept = size + 2;
    if (utf8.size() + 2 > kept) {
        releasePages(target.get() + kept, utf8.size() + 2 - kept);
    }
    return terminated(std::move(target), size);
}

// UTF-8 text the loader does not own, converted into a buffer of its own.
SourceBuffer sourceFromUtf8(std::string_view utf8) {
    return sourceFromUtf8(utf8, SourceBuffer(new char[utf8.size() + 2]));
}

// UTF-16 text is converted before it is cut at its first NUL.
SourceBuffer sourceFromUtf16(std::string_view utf16, ByteOrder order, LookAlikeForms& forms) {
    const std::string utf8 = utf16ToUtf8(utf16, order);
    const std::string_view text = upToFirstNul(utf8);
    forms.note(text);
    return sourceFromUtf8(text);
}

// The loaders' form of a text, and whether it was decoded from UTF-8 or UTF-16.
struct FinishedText {
    SourceBuffer text;
    bool decodedFromUnicode = false;
};

// The loaders' form of `size` bytes of text in `buffer`, which has room for
// two more: Shift_JIS and UTF-8 in place, UTF-16 (in the byte order `utf16`)
// converted into a new buffer.
FinishedText finishSourceText(SourceBuffer buffer, std::size_t size, InputEncoding encoding,
                              std::optional<ByteOrder> utf16, LookAlikeForms& forms) {
    const std::string_view text(buffer.get(), size);
    if (utf16) {
        return {sourceFromUtf16(text, *utf16, forms), true};
    }
    if (decodesAsUtf8(text, encoding, forms)) {
        // Converted where it was read: no second copy of the text, and no
        // fresh pages to map.
        return {sourceFromUtf8(text, std::move(buffer)), true};
    }
    return {terminated(std::move(buffer), size), false};
}

// The same for `got` bytes read whole: UTF-16 is converted before it is cut
// at a NUL, any other text is cut at its first NUL.
FinishedText finishWholeText(SourceBuffer buffer, std::size_t got, InputEncoding encoding,
                             LookAlikeForms& forms) {
    const std::string_view bytes(buffer.get(), got);
    const std::optional<ByteOrder> utf16 = utf16Order(bytes, encoding);
    const std::size_t size = utf16 ? got : upToFirstNul(bytes).size();
    return finishSourceText(std::move(buffer), size, encoding, utf16, forms);
}

// Gives `state` the finished text.
LoadResult loadedInto(ConversionState& state, FinishedText finished) {
    state.SourceText = std::move(finished.text);
    LoadResult loaded;
    loaded.decodedFromUnicode = finished.decodedFromUnicode;
    return loaded;
}

// Reads a stream whose length is unknown (pipe, FIFO, device) into `buffer`,
// which keeps room for two more bytes, and sets `size` to its text: up to the
// first NUL, through the kStreamLineFeeds-th line feed, or to the end. In
// UTF-16 text these are its code units, so its first bytes are read before
// anything is cut; `order` is then set to its byte order.
FileError readStream(int fd, SourceBuffer& buffer, std::size_t& size, InputEncoding encoding,
                     std::optional<ByteOrder>& order) {
    // Room for the most a stream may bring at once, and one byte past it to
    // tell a text that is too long. Only the pages written ever take memory,
    // and nothing is copied as the text grows.
    constexpr std::size_t kMostRead = kStreamTextLimit + 1;
    constexpr std::size_t kRecognitionBytes = 1000;
    buffer.reset(new char[kMostRead + 2]);
    size = 0;
    std::size_t scanned = 0;
    int lineFeeds = 0;
    const bool mayBeUtf16 = encoding == InputEncoding::Auto || encoding == InputEncoding::Utf16;
    bool decided = !mayBeUtf16;
    order.reset();
    // Looks at the bytes read since the last call; true when the text has ended.
    const auto textEnded = [&](bool atEnd) {
        if (!decided) {
            if (size < kRecognitionBytes && !atEnd) {
                return false;
            }
            decided = true;
            order = utf16Order({buffer.get(), size}, encoding);
        }
        if (!order) {
            const char* const from = buffer.get() + scanned;
            const void* nul = std::memchr(from, '\0', size - scanned);
            const char* const textEnd =
                nul != nullptr ? static_cast<const char*>(nul) : buffer.get() + size;
            for (const char* at = from;
                 (at = static_cast<const char*>(std::memchr(at, '\n', textEnd - at))) != nullptr;
                 ++at) {
                if (++lineFeeds == kStreamLineFeeds) {
                    size = static_cast<std::size_t>(at + 1 - buffer.get());
                    return true;
                }
            }
            scanned = size = static_cast<std::size_t>(textEnd - buffer.get());
            return nul != nullptr;
        }
        for (; scanned + 2 <= size; scanned += 2) {
            const auto first = static_cast<unsigned char>(buffer[scanned]);
            const auto second = static_cast<unsigned char>(buffer[scanned + 1]);
            const unsigned unit =
                *order == ByteOrder::LittleEndian ? second << 8 | first : first << 8 | second;
            if (unit == 0) {
                size = scanned;
                return true;
            }
            if (unit == '\n' && ++lineFeeds == kStreamLineFeeds) {
                size = scanned + 2;
                return true;
            }
        }
        return false;
    };
    const auto ended = [&size] {
        return size > kStreamTextLimit ? FileError::TextTooLong : FileError::None;
    };
    while (size < kMostRead) {
        // In steps, so that a device that fills any read (/dev/zero) takes
        // no more memory than the text it gives.
        const std::size_t step = std::min<std::size_t>(kMostRead - size, 256 * 1024);
        const ssize_t got = ::read(fd, buffer.get() + size, step);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            // A FIFO opened without waiting has a writer that has written
            // nothing yet: from now on, wait for it.
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                const int flags = ::fcntl(fd, F_GETFL);
                if (flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0) {
                    continue;
                }
            }
            return FileError::Unreported;
        }
        if (got == 0) {
            textEnded(true);
            return ended();
        }
        size += static_cast<std::size_t>(got);
        if (textEnded(false)) {
            return ended();
        }
    }
    if (!decided) {
        textEnded(true);
    }
    return ended();
}

}  // namespace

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

FileError fileErrorFromErrno(int error) noexcept {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return FileError::NoSuchFile;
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
        case FileError::None:
        case FileError::Unreported:
        case FileError::TextTooLong:
            break;
    }
    return nullptr;
}

SourceBuffer makeSourceText(std::string_view bytes, InputEncoding encoding, LookAlikeForms* forms) {
    SourceBuffer buffer(new char[bytes.size() + 2]);
    if (!bytes.empty()) {
        std::memcpy(buffer.get(), bytes.data(), bytes.size());
    }
    LookAlikeForms unused;
    return finishWholeText(std::move(buffer), bytes.size(), encoding,
                           forms != nullptr ? *forms : unused)
        .text;
}

int openSourceFile(const std::string& path) {
    // Opened without waiting for a writer, as a FIFO would have it; the
    // first read tells whether there is one.
    return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
}

LoadResult LoadSourceFile(ConversionState& state, InputEncoding encoding) {
    state.SourceText.reset();
    const FileDescriptor file(openSourceFile(state.FileName));
    if (file.get() < 0) {
        return {fileErrorFromErrno(errno), errno};
    }
    return loadOpenFile(file.get(), state, encoding);
}

LoadResult loadOpenFile(int fd, ConversionState& state, InputEncoding encoding) {
    state.SourceText.reset();
    state.SourceForms = {};
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        return {FileError::Unreported, errno};
    }
    // A folder cannot be opened as a file: access is refused.
    if (S_ISDIR(info.st_mode)) {
        return {FileError::AccessDenied, EISDIR};
    }
    if (!S_ISREG(info.st_mode)) {
        SourceBuffer buffer;
        std::size_t size = 0;
        std::optional<ByteOrder> utf16;
        const FileError error = readStream(fd, buffer, size, encoding, utf16);
        if (error != FileError::None) {
            return {error, error == FileError::Unreported ? errno : 0};
        }
        return loadedInto(
            state, finishSourceText(std::move(buffer), size, encoding, utf16, state.SourceForms));
    }
    // A file of known length is read straight into the source text, with room
    // for the line feed and the NUL, instead of into a copy of it. The read
    // fills every page, so they are mapped in one go and not cleared first.
    const auto length = static_cast<std::size_t>(info.st_size);
    SourceBuffer buffer(new char[length + 2]);
    prefaultForWriting(buffer.get(), length + 2);
    const ssize_t got = readFully(fd, buffer.get(), length);
    if (got < 0) {
        return {FileError::Unreported, errno};
    }
    return loadedInto(state, finishWholeText(std::move(buffer), static_cast<std::size_t>(got),
                                             encoding, state.SourceForms));
}

bool LoadClipboardText(ConversionState& state, ClipboardAccess& clipboard, InputEncoding encoding) {
    state.SourceText.reset();
    state.SourceForms = {};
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
    state.SourceText = makeSourceText(*block, encoding, &state.SourceForms);
    return true;
}

}  // namespace ruleweave
