#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <string_view>

namespace ruleweave {

struct FileReplaceResult {
    enum class Outcome {
        Written,
        CannotCreate,
        CannotWrite,
        // Another user's link or file in a shared folder: a trap, never followed.
        Refused,
        // The file is another user's: replacing it would make it this user's.
        OwnerNotKept,
        // The content's writer gave up.
        Cancelled,
    };
    Outcome outcome = Outcome::Written;
    int error = 0;   // errno of the failure; 0 where the file is no regular one
    QString reason;  // why, in the program's words, when not written
    bool ok() const { return outcome == Outcome::Written; }
};

// Takes the new content a piece at a time. write() returns false once a
// piece could not be written: the writer then stops.
class ContentSink {
public:
    virtual ~ContentSink() = default;
    virtual bool write(std::string_view bytes) = 0;
};

// Writes the whole new content to the sink; false where it stopped.
using ContentWriter = std::function<bool(ContentSink&)>;

struct ReplaceOptions {
    // A file another user owns is written in place, so that it stays theirs,
    // instead of being refused with OwnerNotKept.
    bool writeInPlaceForOtherOwner = false;
    // Called every few milliseconds while a system call that may take long
    // (a sync, a reservation) runs on a thread of its own, and between the
    // pieces of a copy, so that a window can handle its events meanwhile.
    std::function<void()> meanwhile;
};

// Makes what `writeContent` writes the whole content of the file at `path`,
// so that a failure, or the program killed at any moment, leaves the file
// either as it was or with the whole new content.
//
// The content goes to a temporary file beside it, unnamed while it is
// written where the file system allows, which then takes the file's place
// with the file's permissions, its owner and group; the folder is synced
// after. A symbolic link keeps pointing to the file it names, which is the
// one replaced.
//
// A file with other hard links, in a folder that takes no new file, or
// another user's file when the options allow, is written in place: its old
// content is first kept whole in a copy beside it (or in the user's cache
// folder), removed once the new content is synced; a program killed meanwhile
// leaves the copy, which the next start reports (write_journal.h).
//
// Refused, the file left as it is: anything but a regular file; a file the
// user may not write (the system's reason); in a sticky folder anyone may
// write, a symbolic link or a file that belongs to neither the user nor the
// folder's owner (as the kernel's protected_symlinks and protected_hardlinks
// rules have it); another user's file, unless the options allow.
FileReplaceResult replaceFileContents(const QString& path, const ContentWriter& writeContent,
                                      ReplaceOptions options = {});
FileReplaceResult replaceFileContents(const QString& path, const QByteArray& bytes);

}  // namespace ruleweave
