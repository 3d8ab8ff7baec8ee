#pragma once

// Runs a check in a child process without the superuser's rights, so that
// permission bits refuse it even when the suite runs as root.

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace ruleweave::test {

// Exit codes of the child: the check held, failed, or the rights could not be dropped.
inline constexpr int kCheckHeld = 0;
inline constexpr int kCheckFailed = 1;
inline constexpr int kCannotDropRights = 2;

// Forks; the child gives up root for the user "nobody" (an unprivileged user
// stays as it is), runs `check` and exits with its outcome. Returns the
// child's exit code, or -1 when it did not exit normally.
inline int runUnprivileged(const std::function<bool()>& check) {
    const passwd* nobody = ::getpwnam("nobody");
    const uid_t uid = nobody != nullptr ? nobody->pw_uid : 65534;
    const gid_t gid = nobody != nullptr ? nobody->pw_gid : 65534;
    const pid_t pid = ::fork();
    if (pid < 0) {
        return -1;
    }
    if (pid == 0) {
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 ||
                                 ::setuid(uid) != 0 || ::geteuid() == 0)) {
            ::_exit(kCannotDropRights);
        }
        ::_exit(check() ? kCheckHeld : kCheckFailed);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

}  // namespace ruleweave::test
