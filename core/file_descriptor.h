#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace ruleweave {

// Reads up to `count` bytes into `into`, on through short and interrupted
// reads: at `offset` where one is given, leaving the file's offset alone,
// otherwise at the file's offset. The number read, or -1 with errno set.
inline ssize_t readFully(int fd, char* into, std::size_t count, off_t offset = -1) {
    std::size_t used = 0;
    while (used < count) {
        const ssize_t got =
            offset < 0 ? ::read(fd, into + used, count - used)
                       : ::pread(fd, into + used, count - used, offset + static_cast<off_t>(used));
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

// An open file descriptor, closed with its owner; -1 holds none.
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

}  // namespace ruleweave
