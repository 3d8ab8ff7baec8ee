#pragma once

#include <QByteArray>
#include <QString>

namespace ruleweave {

struct FileReplaceResult {
    enum class Outcome { Written, CannotCreate, CannotWrite };
    Outcome outcome = Outcome::Written;
    QString reason;  // the system's reason when not written
    bool ok() const { return outcome == Outcome::Written; }
};

// Makes `bytes` the whole content of the file at `path`. The bytes go to a
// temporary file beside it, which then takes the file's place, so a failed
// write leaves an existing file as it was. An existing file keeps its
// permissions, and a symbolic link keeps pointing to the file it names,
// which is the one replaced. Where the folder takes no new file but the file
// itself may be written, it is written in place.
FileReplaceResult replaceFileContents(const QString& path, const QByteArray& bytes);

}  // namespace ruleweave
