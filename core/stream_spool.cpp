/*
 * Copies a stream into a temporary file so that its text can be read more than once. The spooling
 * loop fills one fixed buffer, settles once whether the text is UTF-16, then cuts each fill at the
 * text's end and writes out what is kept. Bytes not yet written move to the front for the next
 * read. A failure returns early with its kind and errno, and the descriptor in the result stays
 * -1.
 */
#include "stream_spool.h"

#include <fcntl.h>
#include <unistd.h>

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
            // A pipe may deliver fewer bytes than the pattern needs; they stay in the buffer,
            // unwritten, until enough have come or the stream ends.
            if (filled < kUtf16PatternBytes && !atEnd) {
                continue;
            }
            utf16 = utf16Order({buffer.get(), filled}, encoding).has_value();
        }
        TextCut cut = cutAtNul(buffer.get(), filled, *utf16);
        if (atEnd) {
            // No read follows to complete an odd last byte, so it is written too.
            cut.kept = cut.ended ? cut.kept : filled;
        }
        if (!writeAll(file.get(), buffer.get(), cut.kept)) {
            spooled.failure = SpooledStream::Failure::TemporaryFile;
            spooled.systemError = errno;
            return spooled;
        }
        if (cut.ended || atEnd) {
            break;
        }
        // At most one byte is left here, the first half of a UTF-16 unit, and the next read lands
        // right behind it.
        std::memmove(buffer.get(), buffer.get() + cut.kept, filled - cut.kept);
        filled -= cut.kept;
    }
    // Writing left the offset at the end, while SourcePieces starts at the descriptor's current
    // offset.
    if (::lseek(file.get(), 0, SEEK_SET) != 0) {
        spooled.failure = SpooledStream::Failure::TemporaryFile;
        spooled.systemError = errno;
        return spooled;
    }
    spooled.file = std::move(file);
    return spooled;
}

}  // namespace ruleweave
