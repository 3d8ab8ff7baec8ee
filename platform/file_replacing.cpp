#include "file_replacing.h"

#include <QSaveFile>

namespace ruleweave {

FileReplaceResult replaceFileContents(const QString& path, const QByteArray& bytes) {
    using Outcome = FileReplaceResult::Outcome;
    QSaveFile file(path);
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly)) {
        return {Outcome::CannotCreate, file.errorString()};
    }
    // Left uncommitted, the temporary file is removed and the old file stays.
    // The buffer is written out first: commit() takes a failure there for
    // success and would put the cut text in the old file's place.
    if (file.write(bytes) != bytes.size() || !file.flush() || !file.commit()) {
        return {Outcome::CannotWrite, file.errorString()};
    }
    return {};
}

}  // namespace ruleweave
