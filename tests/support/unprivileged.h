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

// The user "nobody", the unprivileged user the checks run as.
inline uid_t nobodyUid() {
    const passwd* nobody = ::getpwnam("nobody");
    return nobody != nullptr ? nobody->pw_uid : 65534;
}
inline gid_t nobodyGid() {
    const passwd* nobody = ::getpwnam("nobody");
    return nobody != nullptr ? nobody->pw_gid : 65534;
}

// A second unprivileged user, for checks between two users; it needs no
// entry in the user database.
inline constexpr uid_t kOtherUid = 64999;
inline constexpr gid_t kOtherGid = 64999;

// Forks; the child gives up root for the user `uid` of group `gid` (an
// unprivileged user stays as it is), runs `check` and exits with its
// outcome. Returns the child's exit code, or -1 when it did not exit normally.
inline int runAsUser(uid_t uid, gid_t gid, const std::function<bool()>& check) {
    const auto dropRights = [uid, gid] {
        return ::geteuid() != 0 || (::setgroups(0, nullptr) == 0 && ::setgid(gid) == 0 &&
                                    ::setuid(uid) == 0 && ::geteuid() != 0);
    };
    return checkInChild(dropRights, kCannotDropRights, check);
}

// The same as the user "nobody".
inline int runUnprivileged(const std::function<bool()>& check) {
    return runAsUser(nobodyUid(), nobodyGid(), check);
}

}  // namespace ruleweave::test
