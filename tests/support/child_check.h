#pragma once

// Runs a check in a child process, after a preparation only that child sees.

#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace ruleweave::test {

// Exit codes of the child: the check held or failed.
inline constexpr int kCheckHeld = 0;
inline constexpr int kCheckFailed = 1;

// Forks; the child runs `prepare` (exiting with `cannotPrepare` where it
// fails), then `check`, and exits with its outcome. Returns the child's exit
// code, or -1 when it did not exit normally.
inline int checkInChild(const std::function<bool()>& prepare, int cannotPrepare,
                        const std::function<bool()>& check) {
    const pid_t pid = ::fork();
    if (pid < 0) {
        return -1;
    }
    if (pid == 0) {
        if (!prepare()) {
            ::_exit(cannotPrepare);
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
