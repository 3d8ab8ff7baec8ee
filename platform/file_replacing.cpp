#include "file_replacing.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>

#include "core/file_descriptor.h"
#include "platform/system_errors.h"

namespace ruleweave {

namespace {

using Outcome = FileReplaceResult::Outcome;

FileReplaceResult failed(Outcome outcome, int error) {
    return {outcome, error, systemErrorText(error)};
}

// The file a path names at the end of its symbolic links, which need not
// exist yet; nothing with errno set where the links go round.
std::optional<std::string> linkTarget(std::string path) {
    constexpr int kMostLinks = 40;
    for (int links = 0; links < kMostLinks; ++links) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return path;
        }
        std::string target(static_cast<std::size_t>(info.st_size) + 1, '\0');
        const ssize_t size = ::readlink(path.c_str(), target.data(), target.size());
        if (size < 0) {
            return std::nullopt;
        }
        target.resize(static_cast<std::size_t>(size));
        const std::size_t slash = path.rfind('/');
        path = target.front() == '/' || slash == std::string::npos
                   ? target
                   : path.substr(0, slash + 1) + target;
    }
    errno = ELOOP;
    return std::nullopt;
}

// Reserves the disk space `size` bytes take, so that writing them cannot
// run out of it halfway; 0 or the error number.
int reserve(int fd, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    int error = 0;
    do {
        error = ::posix_fallocate(fd, 0, static_cast<off_t>(size));
    } while (error == EINTR);
    // A file system that keeps no reservations is written without one.
    return error == EOPNOTSUPP ? 0 : error;
}

// Writes all of `bytes` at the start of `fd`; 0 or the error number.
int writeAll(int fd, const QByteArray& bytes) {
    std::size_t done = 0;
    const auto size = static_cast<std::size_t>(bytes.size());
    while (done < size) {
        const ssize_t wrote =
            ::pwrite(fd, bytes.constData() + done, size - done, static_cast<off_t>(done));
        if (wrote < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        done += static_cast<std::size_t>(wrote);
    }
    return 0;
}

// The old file's owner, group and permissions for the new one. Only the
// superuser may give a file away; where the owner or the group cannot be
// kept, neither can a setuid or setgid bit.
void takeOver(int fd, const struct stat& old) {
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
        (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    }
    mode_t mode = old.st_mode & 07777;
    struct stat now {};
    if (::fstat(fd, &now) != 0 || now.st_uid != old.st_uid || now.st_gid != old.st_gid) {
        mode &= ~static_cast<mode_t>(S_ISUID | S_ISGID);
    }
    (void)::fchmod(fd, mode);
}

// Writes the file itself, keeping its inode, links, owner and permissions:
// its old content is only overwritten once the new content has room.
FileReplaceResult writeInPlace(const std::string& path, const QByteArray& bytes) {
    const FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.get() < 0) {
        return failed(Outcome::CannotWrite, errno);
    }
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) {
        return failed(Outcome::CannotWrite, errno);
    }
    if (!S_ISREG(info.st_mode)) {
        return {Outcome::CannotWrite, 0, QStringLiteral("通常のファイルではありません。")};
    }
    const auto size = static_cast<std::size_t>(bytes.size());
    int error = reserve(file.get(), size);
    if (error != 0) {
        // Some file systems grow the file as far as they got.
        (void)::ftruncate(file.get(), info.st_size);
        return failed(Outcome::CannotWrite, error);
    }
    error = writeAll(file.get(), bytes);
    if (error == 0 && static_cast<std::size_t>(info.st_size) > size &&
        ::ftruncate(file.get(), static_cast<off_t>(size)) != 0) {
        error = errno;
    }
    if (error == 0 && ::fsync(file.get()) != 0) {
        error = errno;
    }
    return error == 0 ? FileReplaceResult{} : failed(Outcome::CannotWrite, error);
}

// Whether a folder refused a new file for a reason writing in place may not share.
bool folderRefused(int error) {
    return error == EACCES || error == EPERM || error == EROFS;
}

}  // namespace

FileReplaceResult replaceFileContents(const QString& path, const QByteArray& bytes) {
    const std::optional<std::string> target = linkTarget(QFile::encodeName(path).toStdString());
    if (!target) {
        return failed(Outcome::CannotCreate, errno);
    }
    struct stat old {};
    const bool exists = ::stat(target->c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) {
        return {Outcome::CannotWrite, 0, QStringLiteral("通常のファイルではありません。")};
    }
    // Other names of the same file see the new content only if it stays the same file.
    if (exists && old.st_nlink > 1) {
        return writeInPlace(*target, bytes);
    }

    std::string temporary = *target + ".XXXXXX";
    const FileDescriptor file(::mkostemp(temporary.data(), O_CLOEXEC));
    if (file.get() < 0) {
        const int error = errno;
        if (exists && folderRefused(error)) {
            return writeInPlace(*target, bytes);
        }
        return failed(Outcome::CannotCreate, error);
    }
    if (exists) {
        takeOver(file.get(), old);
    } else {
        // A new file gets the permissions any program's new file gets.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        (void)::fchmod(file.get(), 0666 & ~mask);
    }
    int error = reserve(file.get(), static_cast<std::size_t>(bytes.size()));
    if (error == 0) {
        error = writeAll(file.get(), bytes);
    }
    if (error == 0 && ::fsync(file.get()) != 0) {
        error = errno;
    }
    if (error == 0 && ::rename(temporary.c_str(), target->c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        ::unlink(temporary.c_str());
        return failed(Outcome::CannotWrite, error);
    }
    return {};
}

}  // namespace ruleweave
