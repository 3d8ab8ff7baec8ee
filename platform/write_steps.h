#pragma once

namespace ruleweave {

// Called before each system call that changes a file or a name while a file
// is replaced, so that a test can stop the process between any two of them.
// Nothing is called unless a hook is set.
using WriteStepHook = void (*)();
void setWriteStepHook(WriteStepHook hook);
void writeStep();

}  // namespace ruleweave
