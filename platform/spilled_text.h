#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include "core/file_descriptor.h"

namespace ruleweave {

// Text kept out of memory, as UTF-8 (or any bytes) in a temporary file that
// has no name (it goes with its owner, whatever happens to the program).
class SpilledText {
public:
    // A new, empty one in the system's temporary folder; none if it cannot be made.
    static std::optional<SpilledText> create();
    // A new one holding the `size` bytes at `bytes`; none if it cannot be made or written.
    static std::optional<SpilledText> holding(const char* bytes, qsizetype size);

    // Whether all of `utf8` was written.
    bool append(const QByteArray& utf8) { return append(utf8.constData(), utf8.size()); }
    bool append(const char* bytes, qsizetype size);
    // The whole text; none if it cannot be read back.
    std::optional<QString> read() const;
    // The bytes as written, into the `size()` bytes at `into`; false if they cannot be read back.
    bool readInto(char* into) const;
    qint64 size() const noexcept { return m_size; }

private:
    explicit SpilledText(int fd) : m_fd(fd) {}

    FileDescriptor m_fd;
    qint64 m_size = 0;
};

}  // namespace ruleweave
