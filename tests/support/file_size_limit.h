#pragma once

// Files written by this process may grow no larger than a limit, as on a
// disk that fills, for as long as the object lives. A write past the limit
// fails (EFBIG) instead of ending the process.

#include <sys/resource.h>

#include <csignal>

namespace ruleweave::test {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) : m_savedHandler(std::signal(SIGXFSZ, SIG_IGN)) {
        if (::getrlimit(RLIMIT_FSIZE, &m_saved) == 0) {
            rlimit lowered = m_saved;
            lowered.rlim_cur = bytes;
            m_applied = ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
        }
    }
    ~FileSizeLimit() {
        if (m_applied) {
            ::setrlimit(RLIMIT_FSIZE, &m_saved);
        }
        std::signal(SIGXFSZ, m_savedHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool applied() const noexcept { return m_applied; }

private:
    void (*m_savedHandler)(int);
    rlimit m_saved{};
    bool m_applied = false;
};

}  // namespace ruleweave::test
