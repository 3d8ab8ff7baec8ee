#include "source_loading.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "cp932.h"
#include "encoding_detection.h"
#include "messages.h"
#include "prefault.h"

namespace ruleweave {

namespace {

std::string_view upToFirstNul(std::string_view bytes) noexcept {
    const void* nul = std::memchr(bytes.data(), '\0', bytes.size());
    return nul == nullptr ? bytes : bytes.substr(0, static_cast<const char*>(nul) - bytes.data());
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const noexcept { return m_fd; }

private:
    int m_fd;
};

// Reads up to `limit` bytes into `buffer`; the number read, or -1 on failure.
ssize_t readInto(int fd, char* buffer, std::size_t limit) {
    std::size_t used = 0;
    while (used < limit) {
        const ssize_t got = ::read(fd, buffer + used, limit - used);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return -1;
        }
        if (got == 0) {
            break;
        }
        used += static_cast<std::size_t>(got);
    }
    return static_cast<ssize_t>(used);
}

std::string_view withoutUtf8Bom(std::string_view text) noexcept {
    return hasUtf8Bom(text) ? text.substr(3) : text;
}

bool decodesAsUtf8(std::string_view text, InputEncoding encoding) {
    return encoding == InputEncoding::Utf8 ||
           (encoding == InputEncoding::Auto && recogniseEncoding(text) == TextEncoding::Utf8);
}

// The loaders' form of `size` bytes of text in `buffer`, which has room for two
// more: Shift_JIS in place, UTF-8 converted into a new buffer.
SourceBuffer finishSourceText(SourceBuffer buffer, std::size_t size, InputEncoding encoding) {
    const std::string_view text(buffer.get(), size);
    if (decodesAsUtf8(text, encoding)) {
        // Into a buffer of its own: the input's larger one goes before the parse.
        return makeSourceText(text, encoding);
    }
    if (size == 0 || buffer[size - 1] != '\n') {
        buffer[size++] = '\n';
    }
    buffer[size] = '\0';
    return buffer;
}

// Reads a stream whose length is unknown (pipe, FIFO, device) into `buffer`,
// which keeps room for two more bytes, and sets `size` to its text: up to the
// first NUL, through the kStreamLineFeeds-th line feed, or to the end.
FileError readStream(int fd, SourceBuffer& buffer, std::size_t& size) {
    // Room for the most a stream may bring at once, and one byte past it to
    // tell a text that is too long. Only the pages written ever take memory,
    // and nothing is copied as the text grows.
    constexpr std::size_t kMostRead = kStreamTextLimit + 1;
    buffer.reset(new char[kMostRead + 2]);
    size = 0;
    int lineFeeds = 0;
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
            break;
        }
        const char* const fresh = buffer.get() + size;
        const void* nul = std::memchr(fresh, '\0', static_cast<std::size_t>(got));
        const char* const textEnd = nul != nullptr ? static_cast<const char*>(nul) : fresh + got;
        for (const char* at = fresh;
             (at = static_cast<const char*>(std::memchr(at, '\n', textEnd - at))) != nullptr;
             ++at) {
            if (++lineFeeds == kStreamLineFeeds) {
                size += static_cast<std::size_t>(at + 1 - fresh);
                return ended();
            }
        }
        size += static_cast<std::size_t>(textEnd - fresh);
        if (nul != nullptr) {
            break;
        }
    }
    return ended();
}

}  // namespace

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

SourceBuffer makeSourceText(std::string_view bytes, InputEncoding encoding) {
    std::string_view text = upToFirstNul(bytes);
    std::string converted;
    if (decodesAsUtf8(text, encoding)) {
        converted = utf8ToCp932(withoutUtf8Bom(text)).bytes;
        text = converted;
    }
    const bool needsLineFeed = text.empty() || text.back() != '\n';
    auto source = std::make_unique<char[]>(text.size() + (needsLineFeed ? 2 : 1));
    char* end = source.get();
    if (!text.empty()) {
        std::memcpy(end, text.data(), text.size());
        end += text.size();
    }
    if (needsLineFeed) {
        *end++ = '\n';
    }
    *end = '\0';
    return source;
}

LoadResult LoadSourceFile(ConversionState& state, InputEncoding encoding) {
    state.SourceText.reset();
    // Opened without waiting for a writer, as a FIFO would have it; the
    // first read tells whether there is one.
    const FileDescriptor file(
        ::open(state.FileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.get() < 0) {
        return {fileErrorFromErrno(errno), errno};
    }
    return loadOpenFile(file.get(), state, encoding);
}

LoadResult loadOpenFile(int fd, ConversionState& state, InputEncoding encoding) {
    state.SourceText.reset();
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
        const FileError error = readStream(fd, buffer, size);
        if (error != FileError::None) {
            return {error, error == FileError::Unreported ? errno : 0};
        }
        state.SourceText = finishSourceText(std::move(buffer), size, encoding);
        return {};
    }
    // A file of known length is read straight into the source text, with room
    // for the line feed and the NUL, instead of into a copy of it. The read
    // fills every page, so they are mapped in one go and not cleared first.
    const auto length = static_cast<std::size_t>(info.st_size);
    SourceBuffer buffer(new char[length + 2]);
    prefaultForWriting(buffer.get(), length + 2);
    const ssize_t got = readInto(fd, buffer.get(), length);
    if (got < 0) {
        return {FileError::Unreported, errno};
    }
    const std::size_t size = upToFirstNul({buffer.get(), static_cast<std::size_t>(got)}).size();
    state.SourceText = finishSourceText(std::move(buffer), size, encoding);
    return {};
}

bool LoadClipboardText(ConversionState& state, ClipboardAccess& clipboard, InputEncoding encoding) {
    state.SourceText.reset();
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
    state.SourceText = makeSourceText(*block, encoding);
    return true;
}

}  // namespace ruleweave
