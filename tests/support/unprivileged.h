#pragma once

// Runs a check in a child process without the superuser's rights, so that
// permission bits refuse it even when the suite runs as root.

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <functional>

#include "tests/support/child_check.h"

namespace ruleweave::test {

// Exit code of the child where the rights could not be dropped.
inline constexpr int kCannotDropRights = 2;

// Forks; the child gives up root for the user "nobody" (an unprivileged user
// stays as it is), runs `check` and exits with its outcome. Returns the
// child's exit code, or -1 when it did not exit normally.
inline int runUnprivileged(const std::function<bool()>& check) {
    const passwd* nobody = ::getpwnam("nobody");
    const uid_t uid = nobody != nullptr ? nobody->pw_uid : 65534;
    const gid_t gid = nobody != nullptr ? nobody->pw_gid : 65534;
    const auto dropRights = [uid, gid] {
        return ::geteuid() != 0 || (::setgroups(0, nullptr) == 0 && ::setgid(gid) == 0 &&
                                    ::setuid(uid) == 0 && ::geteuid() != 0);
    };
    return checkInChild(dropRights, kCannotDropRights, check);
}

}  // namespace ruleweave::test
