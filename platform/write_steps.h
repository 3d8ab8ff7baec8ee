#pragma once

#include <sys/types.h>

#include <cstddef>

namespace ruleweave {

// Called before each system call that changes a file or a name while a file
// is replaced, with the call's name ("pwrite", "rename", "fsync folder";
// "record ..." for the records of write_journal.h), so that a test can stop
// the process between any two of them or follow their order. Nothing is
// called unless a hook is set.
using WriteStepHook = void (*)(const char* step);
void setWriteStepHook(WriteStepHook hook);
void writeStep(const char* step);

// Writes all of `size` bytes at `offset`, in pieces of at most 1 MiB, with
// `step` before each piece's system call; 0 or the error number.
int writeAt(int fd, const char* bytes, std::size_t size, off_t offset, const char* step);

// Whether new files may be made unnamed (O_TMPFILE) where the file system
// allows: tests turn it off to take the way of a file system that has none.
void setUnnamedFilesAllowed(bool allowed);
bool unnamedFilesAllowed();

}  // namespace ruleweave
