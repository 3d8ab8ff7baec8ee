#pragma once

// Runs the test program again in a child process with its environment
// changed, for what Qt reads once per process: the user's locale, the scale
// factor.

#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

extern char** environ;

namespace ruleweave::test {

// Runs this program with `argv`, in the environment less every variable whose
// name starts with one of `dropped` and plus the "NAME=value" entries of
// `added`. True when it exits with 0.
inline bool runAgain(char** argv, const std::vector<std::string>& dropped,
                     const std::vector<std::string>& added) {
    std::vector<std::string> environment;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string entry = *variable;
        bool keep = true;
        for (const std::string& start : dropped) {
            keep = keep && entry.rfind(start, 0) != 0;
        }
        if (keep) {
            environment.push_back(entry);
        }
    }
    environment.insert(environment.end(), added.begin(), added.end());
    std::vector<char*> envp;
    for (std::string& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    pid_t pid = 0;
    int status = 0;
    return posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv, envp.data()) == 0 &&
           ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Set in each run of passedInEachLanguage: the LANG it runs under.
inline constexpr const char* kLocaleOfRun = "RULEWEAVE_TEST_LANG";

// Runs this program with `argv` again under LANG=C and under
// LANG=ja_JP.UTF-8, with no LC_ variable, and prints how each run went.
// True when both pass.
inline bool passedInEachLanguage(char** argv) {
    bool passed = true;
    for (const std::string lang : {"C", "ja_JP.UTF-8"}) {
        const bool passedHere = runAgain(argv, {"LC_", "LANG"},
                                         {"LANG=" + lang, std::string(kLocaleOfRun) + "=" + lang});
        std::printf("LANG=%s: %s\n", lang.c_str(), passedHere ? "passed" : "FAILED");
        passed = passed && passedHere;
    }
    return passed;
}

}  // namespace ruleweave::test
