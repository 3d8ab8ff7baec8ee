#pragma once

// An X server of the test's own (Xvfb), for tests that need a real display.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace ruleweave::test {

// An X server of the test's own, on the first free display, for as long as
// the object lives.
class XServer {
public:
    // `screen`: the screen's size and depth, as "1280x900x24".
    explicit XServer(std::string screen = "1280x900x24") {
        int ends[2];
        if (::pipe(ends) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], 3);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        std::vector<std::string> words{"Xvfb", "-displayfd", "3",         "-screen",
                                       "0",    screen,       "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (std::string& word : words) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        if (posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, argv.data(), environ) != 0) {
            m_pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(ends[1]);
        // The server writes its display number once it takes connections.
        std::string number;
        char digit = 0;
        while (m_pid > 0 && ::read(ends[0], &digit, 1) == 1 && digit != '\n') {
            number += digit;
        }
        ::close(ends[0]);
        if (!number.empty()) {
            m_display = ":" + number;
        }
    }
    ~XServer() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    const std::string& display() const { return m_display; }

private:
    pid_t m_pid = -1;
    std::string m_display;
};

}  // namespace ruleweave::test
