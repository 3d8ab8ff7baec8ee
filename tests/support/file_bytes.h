#pragma once

// A file's bytes read and written whole, for tests that set files up and
// look at what a save left.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace ruleweave::test {

// The file's bytes; empty where it cannot be read.
inline QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes `bytes` as the whole file; false where any of them is not written.
inline bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace ruleweave::test
