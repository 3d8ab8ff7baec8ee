/*
 * Tells whether an open file was altered by comparing fstat snapshots, one taken when the
 * FileWatch is built and one at each call of changed().
 */
#include "file_identity.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace ruleweave {

std::optional<FileIdentity> FileIdentity::of(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        return std::nullopt;
    }
    FileIdentity identity;
    identity.size = static_cast<std::uint64_t>(std::max<off_t>(info.st_size, 0));
    identity.modified = info.st_mtim;
    identity.changed = info.st_ctim;
    identity.device = info.st_dev;
    identity.inode = info.st_ino;
    return identity;
}

bool FileIdentity::operator==(const FileIdentity& other) const noexcept {
    return size == other.size && modified.tv_sec == other.modified.tv_sec &&
           modified.tv_nsec == other.modified.tv_nsec && changed.tv_sec == other.changed.tv_sec &&
           changed.tv_nsec == other.changed.tv_nsec && device == other.device &&
           inode == other.inode;
}

// Must be built before the text is read, as the offset at this moment counts as its start; where
// lseek fails, as on a pipe, that is 0.
FileWatch::FileWatch(int fd)
    : m_fd(fd),
      m_start(std::max<off_t>(::lseek(fd, 0, SEEK_CUR), 0)),
      m_identity(FileIdentity::of(fd)) {}

bool FileWatch::canTell(std::uint64_t textBytes) const {
    if (!m_identity) {
        return false;
    }
    // With a start of 10 and a size of 100, 90 bytes of text reach the end; 40 need a NUL at
    // offset 50.
    const std::uint64_t end = static_cast<std::uint64_t>(m_start) + textBytes;
    if (end == m_identity->size) {
        return true;
    }
    // A shorter text ended at a NUL, which the file then holds there.
    char byte = 1;
    return end < m_identity->size && ::pread(m_fd, &byte, 1, static_cast<off_t>(end)) == 1 &&
           byte == '\0';
}

bool FileWatch::changed() const {
    const std::optional<FileIdentity> now = FileIdentity::of(m_fd);
    // A failed fstat, then or now, counts as a change.
    return !m_identity || !now || !(*now == *m_identity);
}

}  // namespace ruleweave
