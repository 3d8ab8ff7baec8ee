/*
 * Keeps bytes in an unlinked temporary file, where m_size is both the length read back and the
 * offset of the next append.
 */
#include "spilled_text.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace ruleweave {

std::optional<SpilledText> SpilledText::create() {
    const QByteArray folder = QFile::encodeName(QDir::tempPath());
    int fd = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        // A file system without unnamed files: a named one, unlinked at once.
        QByteArray name = folder + "/ruleweave-undo-XXXXXX";
        // Fills in the X's within name itself, so the unlink below gets the real path.
        fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0) {
            return std::nullopt;
        }
        ::unlink(name.constData());
    }
    return SpilledText(fd);
}

std::optional<SpilledText> SpilledText::holding(const char* bytes, qsizetype size) {
    std::optional<SpilledText> spilled = create();
    if (spilled && !spilled->append(bytes, size)) {
        spilled.reset();
    }
    return spilled;
}

bool SpilledText::append(const char* bytes, qsizetype size) {
    qsizetype left = size;
    while (left > 0) {
        // A short write moves all three counters: of 10 bytes with 6 written, 4 are left for
        // offset m_size + 6. After a later failure those 6 stay counted.
        const ssize_t written = ::pwrite(m_fd.get(), bytes, static_cast<std::size_t>(left), m_size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        // Zero counts as failure too, or the loop might never end.
        if (written <= 0) {
            return false;
        }
        bytes += written;
        left -= written;
        m_size += written;
    }
    return true;
}

std::optional<QString> SpilledText::read() const {
    QByteArray utf8(static_cast<qsizetype>(m_size), Qt::Uninitialized);
    if (!readInto(utf8.data())) {
        return std::nullopt;
    }
    // Invalid UTF-8 becomes replacement characters here; readInto() gives the bytes unchanged.
    return QString::fromUtf8(utf8);
}

bool SpilledText::readInto(char* into) const {
    return readFully(m_fd.get(), into, static_cast<std::size_t>(m_size), 0) == m_size;
}

}  // namespace ruleweave
