#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include "core/file_descriptor.h"

namespace ruleweave {

// Text kept out of memory, as UTF-8 in a temporary file that has no name
// (it goes with its owner, whatever happens to the program).
class SpilledText {
public:
    // A new, empty one in the system's temporary folder; none if it cannot be made.
    static std::optional<SpilledText> create();

    // Whether all of `utf8` was written.
    bool append(const QByteArray& utf8);
    // The whole text; none if it cannot be read back.
    std::optional<QString> read() const;

private:
    explicit SpilledText(int fd) : m_fd(fd) {}

    FileDescriptor m_fd;
    qint64 m_size = 0;
};

}  // namespace ruleweave
