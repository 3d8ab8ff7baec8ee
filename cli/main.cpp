/*
 * Passes the arguments after the program name to run() and turns a std::exception that escapes it
 * into a message and exit code 2.
 */
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "cli/cli_run.h"

int main(int argc, char** argv) {
    try {
        const std::vector<std::string> arguments(argv + 1, argv + argc);
        return ruleweave::cli::run(arguments, stdin, stdout, stderr);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "ruleweave-cli: %s\n", error.what());
        return ruleweave::cli::kUsageOrFile;
    }
}
