#pragma once

#include <sys/types.h>
#include <time.h>

#include <cstdint>
#include <optional>

namespace ruleweave {

// What tells one state of a regular file from another without reading it:
// its length, when it was last written and last changed, to the nanosecond,
// and which file it is. A same-length edit in place moves the times; a file
// renamed over it is another inode.
struct FileIdentity {
    std::uint64_t size = 0;
    timespec modified{};
    timespec changed{};
    dev_t device = 0;
    ino_t inode = 0;

    // None where fstat fails.
    static std::optional<FileIdentity> of(int fd);
    bool operator==(const FileIdentity& other) const noexcept;
};

// A regular file read more than once, from the descriptor's offset, watched
// for any change between its readings.
class FileWatch {
public:
    // Takes the file's identity before its first reading.
    explicit FileWatch(int fd);

    // Whether the identity can vouch for a text of `textBytes` found by the
    // first reading: the file's size ends it there, or a NUL does. A file
    // whose size says otherwise (those of /proc read 0) changes without a
    // trace, and is to be read once.
    bool canTell(std::uint64_t textBytes) const;
    // Whether the file is no longer the one first read, or cannot be told.
    bool changed() const;

private:
    const int m_fd;
    const off_t m_start;
    const std::optional<FileIdentity> m_identity;
};

}  // namespace ruleweave
