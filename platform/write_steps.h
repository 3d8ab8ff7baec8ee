#pragma once

namespace ruleweave {

// Called before each system call that changes a file or a name while a file
// is replaced, with the call's name ("pwrite", "rename", "fsync folder";
// "record ..." for the records of write_journal.h), so that a test can stop
// the process between any two of them or follow their order. Nothing is
// called unless a hook is set.
using WriteStepHook = void (*)(const char* step);
void setWriteStepHook(WriteStepHook hook);
void writeStep(const char* step);

// Whether new files may be made unnamed (O_TMPFILE) where the file system
// allows: tests turn it off to take the way of a file system that has none.
void setUnnamedFilesAllowed(bool allowed);
bool unnamedFilesAllowed();

}  // namespace ruleweave
