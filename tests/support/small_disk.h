#pragma once

// Runs a check in a child process that sees a small, empty disk (a tmpfs)
// mounted on a folder, in a mount namespace of its own: the disk fills as a
// real one does (ENOSPC), and nothing stays mounted when the child ends.

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "tests/support/child_check.h"

namespace ruleweave::test {

// Exit code of the child where the disk could not be mounted.
inline constexpr int kCannotMount = 3;

namespace detail {

inline bool writeText(const char* path, const std::string& text) {
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    const bool written =
        fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (fd >= 0) {
        ::close(fd);
    }
    return written;
}

// A mount namespace of this process's own; an ordinary user becomes root of
// a user namespace of its own first, which may mount a tmpfs.
inline bool ownMountNamespace() {
    if (::geteuid() == 0) {
        return ::unshare(CLONE_NEWNS) == 0;
    }
    const std::string uid = std::to_string(::geteuid());
    const std::string gid = std::to_string(::getegid());
    return ::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0 &&
           writeText("/proc/self/setgroups", "deny") &&
           writeText("/proc/self/uid_map", "0 " + uid + " 1") &&
           writeText("/proc/self/gid_map", "0 " + gid + " 1");
}

}  // namespace detail

// Forks; the child mounts a tmpfs of `bytes` on `folder`, runs `check` and
// exits with its outcome. Returns the child's exit code (kCheckHeld,
// kCheckFailed or kCannotMount), or -1 when it did not exit normally.
inline int runOnSmallDisk(const std::string& folder, std::size_t bytes,
                          const std::function<bool()>& check) {
    const auto mountSmallDisk = [&folder, bytes] {
        const std::string size = "size=" + std::to_string(bytes);
        if (!detail::ownMountNamespace() ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", folder.c_str(), "tmpfs", 0, size.c_str()) != 0) {
            std::perror("small disk");
            return false;
        }
        return true;
    };
    return checkInChild(mountSmallDisk, kCannotMount, check);
}

}  // namespace ruleweave::test
