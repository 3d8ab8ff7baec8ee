#pragma once

// Runs ruleweave-cli's entry point in the test's own process, with standard
// input, output and error in temporary files, and sets environment variables
// for the length of a check.

#include <stdlib.h>

#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/cli_run.h"

namespace ruleweave::test {

struct CliOutcome {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Everything written to a temporary file.
inline std::string writtenTo(std::FILE* file) {
    std::fflush(file);
    std::rewind(file);
    std::string bytes;
    char buffer[65536];
    while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, file)) {
        bytes.append(buffer, got);
    }
    return bytes;
}

// Standard input holds `input`, as a regular file.
inline CliOutcome runCliInProcess(const std::vector<std::string>& arguments,
                                  const std::string& input = {}) {
    std::FILE* in = std::tmpfile();
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    std::fwrite(input.data(), 1, input.size(), in);
    std::fflush(in);
    std::rewind(in);
    CliOutcome outcome;
    outcome.exitCode = cli::run(arguments, in, out, err);
    outcome.out = writtenTo(out);
    outcome.err = writtenTo(err);
    std::fclose(in);
    std::fclose(out);
    std::fclose(err);
    return outcome;
}

// Sets (a value) or unsets (nothing) each variable, and puts back what was
// there before when it ends.
class EnvironmentScope {
public:
    using Setting = std::pair<const char*, std::optional<std::string>>;

    explicit EnvironmentScope(const std::vector<Setting>& settings) {
        for (const auto& [name, value] : settings) {
            const char* before = ::getenv(name);
            m_before.emplace_back(
                name, before != nullptr ? std::optional<std::string>(before) : std::nullopt);
            set(name, value);
        }
    }
    ~EnvironmentScope() {
        for (auto it = m_before.rbegin(); it != m_before.rend(); ++it) {
            set(it->first, it->second);
        }
    }
    EnvironmentScope(const EnvironmentScope&) = delete;
    EnvironmentScope& operator=(const EnvironmentScope&) = delete;

private:
    static void set(const char* name, const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    std::vector<Setting> m_before;
};

// The messages' locale: LC_ALL as given, LC_MESSAGES and LANG unset.
inline std::vector<EnvironmentScope::Setting> messagesIn(const char* lcAll) {
    return {{"LC_ALL", std::string(lcAll)}, {"LC_MESSAGES", std::nullopt}, {"LANG", std::nullopt}};
}

}  // namespace ruleweave::test
