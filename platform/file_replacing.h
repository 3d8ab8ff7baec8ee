#pragma once

#include <QByteArray>
#include <QString>

namespace ruleweave {

struct FileReplaceResult {
    enum class Outcome { Written, CannotCreate, CannotWrite };
    Outcome outcome = Outcome::Written;
    int error = 0;   // errno of the failure; 0 where the file is no regular one
    QString reason;  // why, in the program's words, when not written
    bool ok() const { return outcome == Outcome::Written; }
};

// Makes `bytes` the whole content of the file at `path`, so that a failure
// leaves an existing file byte for byte as it was. The bytes go to a
// temporary file beside it, which then takes the file's place with the
// file's permissions, and its owner and group where this process may give
// them (a setuid or setgid bit only with them). A symbolic link keeps
// pointing to the file it names, which is the one replaced.
//
// A file with other hard links, or in a folder that takes no new file, is
// written in place, once room for the new content is reserved. Anything but
// a regular file (a FIFO, a device) is refused, never replaced.
FileReplaceResult replaceFileContents(const QString& path, const QByteArray& bytes);

}  // namespace ruleweave
