#pragma once

#include <QString>

namespace ruleweave {

// The reason for a failed system call with error number `error` (an errno
// value), in Japanese words, for a message box.
QString systemErrorText(int error);

}  // namespace ruleweave
