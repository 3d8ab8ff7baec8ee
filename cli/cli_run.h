#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace ruleweave::cli {

enum ExitCode { kTablePrinted = 0, kTextRejected = 1, kUsageOrFile = 2 };

// Runs ruleweave-cli with its arguments (without the program name).
int run(const std::vector<std::string>& arguments, std::FILE* in, std::FILE* out, std::FILE* err);

}  // namespace ruleweave::cli
