#pragma once

#include <fcntl.h>
#include <sys/stat.h>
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

// Reads from `fd` into `into`, on through interrupted reads; a FIFO opened
// without waiting whose writer has written nothing yet is waited on from then
// on. The number read, 0 at the end, or -1 with errno set.
inline ssize_t readSome(int fd, char* into, std::size_t count) {
    for (;;) {
        const ssize_t got = ::read(fd, into, count);
        if (got >= 0) {
            return got;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            return -1;
        }
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
            return -1;
        }
    }
}

// Whether `fd` is open on a regular file, which can be read more than once;
// anything else (a pipe, a FIFO, a device, a socket) is read once, to its end.
inline bool isRegularFile(int fd) noexcept {
    struct stat info {};
    return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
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
    FileDescriptor(FileDescriptor&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other) {
            if (m_fd >= 0) {
                ::close(m_fd);
            }
            m_fd = other.m_fd;
            other.m_fd = -1;
        }
        return *this;
    }
    int get() const noexcept { return m_fd; }

private:
    int m_fd;
};

}  // namespace ruleweave
