#include "stream_spool.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include "utf16.h"

namespace ruleweave {

namespace {

std::string temporaryFolder() {
    const char* folder = std::getenv("TMPDIR");
    return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}

// A file no other program can open: unnamed where the file system allows it,
// else named only for the moment between its making and its unlinking.
int openTemporaryFile(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // Only errors that can mean O_TMPFILE is unsupported lead to the named file; others, such as a
    // missing folder, go back to the caller with errno intact.
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) {
        return fd;
    }
    std::string path = folder + "/ruleweave-XXXXXX";
    const int named = ::mkostemp(path.data(), O_CLOEXEC);
    if (named >= 0) {
        ::unlink(path.c_str());
    }
    return named;
}

bool writeAll(int fd, const char* bytes, std::size_t count) {
    // A write may take only part of the bytes, so the loop goes on from where it stopped.
    while (count > 0) {
        const ssize_t written = ::write(fd, bytes, count);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
    return true;
}

// Where the text ends in `bytes`: the length to keep, and whether the text
// ended there. UTF-16 text is looked at in whole code units only; a last odd
// byte waits for the next read.
struct TextCut {
    std::size_t kept;
    bool ended;
};

TextCut cutAtNul(const char* bytes, std::size_t size, bool utf16) {
    if (!utf16) {
        const void* nul = std::memchr(bytes, '\0', size);
        return nul != nullptr
                   ? TextCut{static_cast<std::size_t>(static_cast<const char*>(nul) - bytes), true}
                   : TextCut{size, false};
    }
    // Of 5 bytes, 4 are searched. Stepping by pairs keeps 41 00 00 42 from ending the text: its
    // two zeros belong to different units.
    const std::size_t whole = size - size % 2;
    for (std::size_t at = 0; at < whole; at += 2) {
        if (bytes[at] == '\0' && bytes[at + 1] == '\0') {
            return {at, true};
        }
    }
    return {whole, false};
}

// The line after the `size` bytes of text kept in `fd`, read again from its
// start: where the NUL that ended the stream's text is.
std::uint64_t lineAfterSpooled(int fd, std::uint64_t size, const std::optional<ByteOrder>& order) {
    LineEnds ends;
    constexpr std::size_t kChunk = 64 * 1024;  // even: UTF-16 code units stay whole
    const std::unique_ptr<char[]> chunk(new char[kChunk]);
    for (std::uint64_t done = 0; done < size;) {
        const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, size - done));
        const ssize_t got = ::pread(fd, chunk.get(), count, static_cast<off_t>(done));
        if (got <= 0) {
            break;
        }
        const std::string_view bytes(chunk.get(), static_cast<std::size_t>(got));
        if (order) {
            ends.countUtf16(bytes, *order);
        } else {
            ends.count(bytes);
        }
        done += static_cast<std::uint64_t>(got);
    }
    return ends.lineAfter();
}

}  // namespace

SpooledStream spoolStream(int fd, InputEncoding encoding) {
    SpooledStream spooled;
    spooled.folder = temporaryFolder();
    FileDescriptor file(openTemporaryFile(spooled.folder));
    if (file.get() < 0) {
        spooled.failure = SpooledStream::Failure::TemporaryFile;
        spooled.systemError = errno;
        return spooled;
    }
    constexpr std::size_t kBuffer = 256 * 1024;
    static_assert(kBuffer > kUtf16PatternBytes);
    const std::unique_ptr<char[]> buffer(new char[kBuffer]);
    std::size_t filled = 0;
    std::optional<bool> utf16;  // decided on the first bytes, NULs and all
    std::optional<ByteOrder> order;
    bool endedAtNul = false;
    std::uint64_t kept = 0;
    for (;;) {
        const ssize_t got = readSome(fd, buffer.get() + filled, kBuffer - filled);
        if (got < 0) {
            spooled.failure = SpooledStream::Failure::Reading;
            spooled.systemError = errno;
            return spooled;
        }
        filled += static_cast<std::size_t>(got);
        const bool atEnd = got == 0;
        if (!utf16) {
            if (filled < kUtf16PatternBytes && !atEnd) {
                continue;
            }
            order = utf16Order({buffer.get(), filled}, encoding);
            utf16 = order.has_value();
        }
        TextCut cut = cutAtNul(buffer.get(), filled, *utf16);
        if (atEnd) {
            cut.kept = cut.ended ? cut.kept : filled;
        }
        if (!writeAll(file.get(), buffer.get(), cut.kept)) {
            spooled.failure = SpooledStream::Failure::TemporaryFile;
            spooled.systemError = errno;
            return spooled;
        }
        kept += cut.kept;
        if (cut.ended || atEnd) {
            endedAtNul = cut.ended;
            break;
        }
        std::memmove(buffer.get(), buffer.get() + cut.kept, filled - cut.kept);
        filled -= cut.kept;
    }
    if (::lseek(file.get(), 0, SEEK_SET) != 0) {
        spooled.failure = SpooledStream::Failure::TemporaryFile;
        spooled.systemError = errno;
        return spooled;
    }
    if (endedAtNul) {
        spooled.nulLine = lineAfterSpooled(file.get(), kept, order);
    }
    spooled.file = std::move(file);
    return spooled;
}

}  // namespace ruleweave
