#include "source_loading.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cp932.h"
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

// Reads to the end, for files whose length is unknown (pipes, devices).
bool readAll(int fd, std::string& out) {
    std::size_t used = 0;
    out.resize(65536);
    while (used < out.size()) {
        const ssize_t got = ::read(fd, out.data() + used, out.size() - used);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (got == 0) {
            break;
        }
        used += static_cast<std::size_t>(got);
        if (used == out.size()) {
            out.resize(out.size() * 2);
        }
    }
    out.resize(used);
    return true;
}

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

bool takenAsUtf8(std::string_view text, InputEncoding encoding) noexcept {
    return encoding == InputEncoding::Utf8 || (encoding == InputEncoding::Auto && isUtf8Text(text));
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
            break;
    }
    return nullptr;
}

SourceBuffer makeSourceText(std::string_view bytes, InputEncoding encoding) {
    std::string_view text = upToFirstNul(bytes);
    std::string converted;
    if (takenAsUtf8(text, encoding)) {
        if (hasUtf8Bom(text)) {
            text.remove_prefix(3);
        }
        converted = utf8ToCp932(text).bytes;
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
    const FileDescriptor file(::open(state.FileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (file.get() < 0) {
        return {fileErrorFromErrno(errno), errno};
    }
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) {
        return {FileError::Unreported, errno};
    }
    // A folder cannot be opened as a file: access is refused.
    if (S_ISDIR(info.st_mode)) {
        return {FileError::AccessDenied, EISDIR};
    }
    if (!S_ISREG(info.st_mode)) {
        std::string bytes;
        if (!readAll(file.get(), bytes)) {
            return {FileError::Unreported, errno};
        }
        state.SourceText = makeSourceText(bytes, encoding);
        return {};
    }
    // A file of known length is read straight into the source text, with room
    // for the line feed and the NUL, instead of into a copy of it. The read
    // fills every page, so they are mapped in one go and not cleared first.
    const auto length = static_cast<std::size_t>(info.st_size);
    SourceBuffer buffer(new char[length + 2]);
    prefaultForWriting(buffer.get(), length + 2);
    const ssize_t got = readInto(file.get(), buffer.get(), length);
    if (got < 0) {
        return {FileError::Unreported, errno};
    }
    const std::string_view text = upToFirstNul({buffer.get(), static_cast<std::size_t>(got)});
    if (takenAsUtf8(text, encoding)) {
        state.SourceText = makeSourceText(text, encoding);
        return {};
    }
    std::size_t end = text.size();
    if (end == 0 || buffer[end - 1] != '\n') {
        buffer[end++] = '\n';
    }
    buffer[end] = '\0';
    state.SourceText = std::move(buffer);
    return {};
}

bool LoadClipboardText(ConversionState& state, ClipboardAccess& clipboard) {
    state.SourceText.reset();
    // The clipboard is shared with every other program: closed on every way out.
    struct OpenClipboard {
        explicit OpenClipboard(ClipboardAccess& access) : clipboard(access) { clipboard.open(); }
        ~OpenClipboard() { clipboard.close(); }
        ClipboardAccess& clipboard;
    } open(clipboard);
    const std::optional<std::string> block = clipboard.ansiTextBlock();
    if (!block) {
        return false;
    }
    // The clipboard's text comes in the ANSI code page already.
    state.SourceText = makeSourceText(*block, InputEncoding::ShiftJis);
    return true;
}

}  // namespace ruleweave
