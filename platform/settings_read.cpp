/*
 * Reads a small settings file whole and words the reason when it is refused. readSettingsFile
 * opens first, then judges type and size on the open descriptor, and only then allocates and
 * reads. The outcome it records, with errno for system failures, is what settingsRefusal turns
 * into a message.
 */
#include "settings_read.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/file_descriptor.h"
#include "platform/system_errors.h"

namespace ruleweave {

SettingsRead readSettingsFile(const QString& path) {
    SettingsRead read;
    // O_NONBLOCK keeps the open from hanging on a FIFO without a writer, O_NOCTTY keeps a terminal
    // from becoming the controlling one, and O_CLOEXEC keeps started programs from inheriting the
    // descriptor.
    const FileDescriptor file(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.get() < 0) {
        // A missing file is no failure: the outcome stays Read with no bytes.
        if (errno != ENOENT && errno != ENOTDIR) {
            read.outcome = SettingsRead::Outcome::Unreadable;
            read.error = errno;
        }
        return read;
    }
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) {
        read.outcome = SettingsRead::Outcome::Unreadable;
        read.error = errno;
        return read;
    }
    if (!S_ISREG(info.st_mode)) {
        read.outcome = SettingsRead::Outcome::NotAFile;
        return read;
    }
    // Checked before the buffer is sized, so a huge file costs no memory. 1048576 bytes still
    // pass, 1048577 do not.
    if (static_cast<unsigned long long>(info.st_size) > kMostSettingsBytes) {
        read.outcome = SettingsRead::Outcome::TooLarge;
        return read;
    }
    // A file that grows meanwhile is read as it was when opened.
    read.bytes.resize(static_cast<std::size_t>(info.st_size));
    const ssize_t got = readFully(file.get(), read.bytes.data(), read.bytes.size(), 0);
    if (got < 0) {
        read.outcome = SettingsRead::Outcome::Unreadable;
        read.error = errno;
        read.bytes.clear();
        return read;
    }
    // A file that shrank after fstat gives fewer bytes: of 300 expected and 200 read, the 100
    // filler zeros are cut off.
    read.bytes.resize(static_cast<std::size_t>(got));
    return read;
}

QString settingsRefusal(const SettingsRead& read) {
    switch (read.outcome) {
        case SettingsRead::Outcome::Read:
            break;
        case SettingsRead::Outcome::Unreadable:
            return QStringLiteral("読み込めないファイルは書き換えません: %1")
                .arg(systemErrorText(read.error));
        case SettingsRead::Outcome::NotAFile:
            return QStringLiteral("通常のファイルではありません (FIFO やデバイスなど)。");
        case SettingsRead::Outcome::TooLarge:
            return QStringLiteral("設定ファイルとしては大きすぎます (%1 バイトを超えています)。")
                .arg(kMostSettingsBytes);
    }
    return {};
}

}  // namespace ruleweave
