#pragma once

#include <string>

#include "file_descriptor.h"
#include "source_loading.h"

namespace ruleweave {

// A stream's text kept in a temporary file of its own, so that it can be read
// in pieces as often as a conversion needs, as a regular file is, and memory
// holds no more of it than of a file.
struct SpooledStream {
    enum class Failure { None, Reading, TemporaryFile };
    // The temporary file, read from its start; -1 where spooling failed.
    FileDescriptor file{-1};
    Failure failure = Failure::None;
    int systemError = 0;
    // The folder the temporary file is (or would have been) made in.
    std::string folder;
    // Where the stream's text ended at a NUL: the NUL's line, from 1; 0
    // where it had none.
    std::uint64_t nulLine = 0;
};

// Copies the stream `fd` into an unlinked file of mode 0600 in $TMPDIR, or in
// /tmp where that is not set, up to its text's end as a file's text ends: at
// its first NUL (in UTF-16 text, as `encoding` recognises it, at its first NUL
// code unit) or at the stream's end. Nothing past the text is read, so an
// endless stream of zeros ends at once.
SpooledStream spoolStream(int fd, InputEncoding encoding);

}  // namespace ruleweave
