#include "file_replacing.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "core/file_descriptor.h"
#include "platform/system_errors.h"
#include "platform/write_journal.h"
#include "platform/write_steps.h"

namespace ruleweave {

namespace {

using Outcome = FileReplaceResult::Outcome;
using Meanwhile = std::function<void()>;

// Bytes copied or written by one system call.
constexpr std::size_t kChunk = 1024 * 1024;

const QString kNotRegular = QStringLiteral("通常のファイルではありません。");

FileReplaceResult failed(Outcome outcome, int error) {
    return {outcome, error, systemErrorText(error)};
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A folder anyone may write into, where each may remove only their own
// files: /tmp and the like, where other users can plant names.
bool isSharedFolder(const struct stat& folder) {
    return (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
}

// What the kernel's protected_symlinks and protected_hardlinks rules allow:
// in a shared folder, only what the user or the folder's owner put there.
bool mayUse(const struct stat& entry, const std::string& folder) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || !isSharedFolder(info)) {
        return true;
    }
    return entry.st_uid == ::geteuid() || entry.st_uid == info.st_uid;
}

struct Resolved {
    std::string path;
    bool trap = false;
};

// The file a path names at the end of its symbolic links, which need not
// exist yet; nothing with errno set where the links go round. A link another
// user planted in a shared folder is a trap, not followed.
std::optional<Resolved> linkTarget(std::string path) {
    constexpr int kMostLinks = 40;
    for (int links = 0; links < kMostLinks; ++links) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return Resolved{path};
        }
        if (!mayUse(info, folderOf(path))) {
            return Resolved{path, true};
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

// Runs `call`, a system call that may take long (a sync on a slow disk, a
// reservation), on a thread of its own where there is something to do
// meanwhile, doing it every few milliseconds until the call returns. Its result.
int whileWaiting(const Meanwhile& meanwhile, const std::function<int()>& call) {
    if (!meanwhile) {
        return call();
    }
    std::future<int> result = std::async(std::launch::async, call);
    while (result.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
        meanwhile();
    }
    return result.get();
}

int syncFolder(const std::string& folder, const Meanwhile& meanwhile = {}) {
    const FileDescriptor handle(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (handle.get() < 0) {
        return errno;
    }
    return whileWaiting(meanwhile, [&handle] {
        writeStep("fsync folder");
        return ::fsync(handle.get()) == 0 ? 0 : errno;
    });
}

int syncFile(int fd, const Meanwhile& meanwhile) {
    return whileWaiting(meanwhile, [fd] {
        writeStep("fsync");
        return ::fsync(fd) == 0 ? 0 : errno;
    });
}

// Copies the first `size` bytes of `from` over the start of `to`, doing
// what there is to do meanwhile between pieces; 0 or the error number.
int copyContent(int from, int to, off_t size, const Meanwhile& meanwhile) {
    std::vector<char> buffer(kChunk);
    for (off_t done = 0; done < size;) {
        if (meanwhile) {
            meanwhile();
        }
        const ssize_t got =
            readFully(from, buffer.data(),
                      static_cast<std::size_t>(std::min<off_t>(size - done, kChunk)), done);
        if (got < 0) {
            return errno;
        }
        if (got == 0) {
            return EIO;  // shorter than it was
        }
        if (const int error =
                writeAt(to, buffer.data(), static_cast<std::size_t>(got), done, "pwrite")) {
            return error;
        }
        done += got;
    }
    return 0;
}

// Reserves the disk space `size` bytes take, so that writing them cannot
// run out of it halfway; 0 or the error number.
int reserve(int fd, off_t size, const Meanwhile& meanwhile) {
    if (size == 0) {
        return 0;
    }
    const int error = whileWaiting(meanwhile, [fd, size] {
        int error = 0;
        do {
            writeStep("fallocate");
            error = ::posix_fallocate(fd, 0, size);
        } while (error == EINTR);
        return error;
    });
    // A file system that keeps no reservations is written without one.
    return error == EOPNOTSUPP ? 0 : error;
}

// A new file on its way to a name: unnamed while it is written where the
// file system makes unnamed files, otherwise under its name from the start.
// Either way its name is recorded before it appears, where the cache folder
// takes a record (a write goes on without one), and it is removed on every
// way out unless it was kept.
class PendingFile {
public:
    PendingFile(std::string folder, std::string namePrefix, LeftName kind, std::string target)
        : m_folder(std::move(folder)),
          m_prefix(std::move(namePrefix)),
          m_kind(kind),
          m_target(std::move(target)) {}
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    ~PendingFile() { discard(); }

    // 0 or the errno.
    int open() {
        if (unnamedFilesAllowed()) {
            writeStep("open");
            m_file = FileDescriptor(::open(m_folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
            if (m_file.get() >= 0) {
                return 0;
            }
            if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
                return errno;
            }
        }
        return takeFreshName(nullptr, [this](const std::string& name) {
            writeStep("open");
            m_file = FileDescriptor(
                ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
            return m_file.get() >= 0;
        });
    }

    int fd() const { return m_file.get(); }
    const std::string& name() const { return m_name; }

    // The content is whole and synced: the file takes its name, recorded
    // with its identity first. 0 or the errno.
    int complete() {
        struct stat info {};
        if (::fstat(fd(), &info) != 0) {
            return errno;
        }
        if (!m_name.empty()) {
            return m_record ? m_record->identify(info) : 0;
        }
        const std::string self = "/proc/self/fd/" + std::to_string(fd());
        return takeFreshName(&info, [&self](const std::string& name) {
            writeStep("linkat");
            return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
        });
    }

    // The name now names nothing: the file took the target's place. The
    // record goes with the object.
    void renamed() { m_name.clear(); }

    // Keeps the file under its name and the record of it: the program
    // reports it at its next start.
    void keep() {
        m_name.clear();
        m_record.reset();
    }

    void discard() {
        if (!m_name.empty()) {
            writeStep("unlink");
            ::unlink(m_name.c_str());
            m_name.clear();
        }
        forget();
    }

private:
    std::string newName() const { return m_folder + '/' + m_prefix + randomNamePart(6); }

    // Gives the file a fresh name, recorded before `made` makes it appear
    // (false with errno set where it does not): a name another file took
    // meanwhile is passed over for the next. 0 or the errno.
    template <typename Made>
    int takeFreshName(const struct stat* info, const Made& made) {
        for (;;) {
            const std::string name = newName();
            std::optional<WriteRecord> record = WriteRecord::create(m_kind, name, m_target, info);
            if (made(name)) {
                m_name = name;
                m_record = std::move(record);
                return 0;
            }
            const int error = errno;
            if (record) {
                record->remove();
            }
            if (error != EEXIST) {
                return error;
            }
        }
    }

    void forget() {
        if (m_record) {
            m_record->remove();
            m_record.reset();
        }
    }

    std::string m_folder;
    std::string m_prefix;
    LeftName m_kind;
    std::string m_target;
    FileDescriptor m_file{-1};
    std::string m_name;
    std::optional<WriteRecord> m_record;
};

// Writes what it is given one after the other into a file, from its start.
class FileSink final : public ContentSink {
public:
    explicit FileSink(int fd) : m_fd(fd) {}
    bool write(std::string_view bytes) override {
        if (m_error == 0) {
            m_error = writeAt(m_fd, bytes.data(), bytes.size(), m_size, "pwrite");
            m_size += static_cast<off_t>(bytes.size());
        }
        return m_error == 0;
    }
    int error() const { return m_error; }
    off_t size() const { return m_size; }

private:
    int m_fd;
    int m_error = 0;
    off_t m_size = 0;
};

// Has the writer write the content into `file`; Written or why not.
FileReplaceResult writeContentInto(int file, const ContentWriter& writeContent, off_t& size) {
    FileSink sink(file);
    const bool finished = writeContent(sink);
    if (sink.error() != 0) {
        return failed(Outcome::CannotWrite, sink.error());
    }
    if (!finished) {
        return {Outcome::Cancelled, 0, QString()};
    }
    size = sink.size();
    return {};
}

// The old file's owner, group and permissions for the new one. Only the
// superuser may give a file away; where the group cannot be kept, neither
// can a setgid bit.
void takeOver(int fd, const struct stat& old) {
    writeStep("fchown");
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

// Whether a folder refused a new file for a reason writing in place may not share.
bool folderRefused(int error) {
    return error == EACCES || error == EPERM || error == EROFS;
}

// Writes the file itself, keeping its inode, links, owner and permissions.
// The new content is made whole first, and the old one kept whole in a copy
// that is named (and recorded) before the file is touched and removed only
// once the new content is synced.
FileReplaceResult writeInPlace(const std::string& path, const struct stat& old,
                               const ContentWriter& writeContent, const Meanwhile& meanwhile) {
    const std::string folder = folderOf(path);
    const std::string name = nameOf(path);

    // The new content, unnamed beside the file or in the cache folder.
    auto staged =
        std::make_unique<PendingFile>(folder, '.' + name + ".new-", LeftName::Temporary, path);
    int error = staged->open();
    if (error != 0 && folderRefused(error)) {
        const std::string cache = keptCopyFolder();
        staged = std::make_unique<PendingFile>(cache, name + ".new-", LeftName::Temporary, path);
        error = makeFolders(cache);
        if (error == 0) {
            error = staged->open();
        }
    }
    if (error != 0) {
        return failed(Outcome::CannotWrite, error);
    }
    off_t size = 0;
    FileReplaceResult written = writeContentInto(staged->fd(), writeContent, size);
    if (!written.ok()) {
        return written;
    }

    const FileDescriptor file(
        ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW));
    if (file.get() < 0) {
        return failed(Outcome::CannotWrite, errno);
    }
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) {
        return failed(Outcome::CannotWrite, errno);
    }
    if (!S_ISREG(info.st_mode) || info.st_dev != old.st_dev || info.st_ino != old.st_ino) {
        return {Outcome::CannotWrite, 0, kNotRegular};
    }

    // The old content, kept whole before anything of it changes.
    auto kept = std::make_unique<PendingFile>(folder, name + ".kept-", LeftName::KeptCopy, path);
    error = kept->open();
    if (error != 0 && folderRefused(error)) {
        const std::string cache = keptCopyFolder();
        kept = std::make_unique<PendingFile>(cache, name + '.', LeftName::KeptCopy, path);
        error = makeFolders(cache);
        if (error == 0) {
            error = kept->open();
        }
    }
    if (error == 0) {
        error = copyContent(file.get(), kept->fd(), info.st_size, meanwhile);
    }
    if (error == 0) {
        error = syncFile(kept->fd(), meanwhile);
    }
    if (error == 0) {
        error = kept->complete();
    }
    if (error == 0) {
        error = syncFolder(folderOf(kept->name()), meanwhile);
    }
    if (error != 0) {
        return failed(Outcome::CannotWrite, error);
    }

    error = reserve(file.get(), size, meanwhile);
    if (error != 0) {
        // Some file systems grow the file as far as they got.
        writeStep("ftruncate");
        (void)::ftruncate(file.get(), info.st_size);
        return failed(Outcome::CannotWrite, error);
    }
    error = copyContent(staged->fd(), file.get(), size, meanwhile);
    if (error == 0 && info.st_size > size) {
        writeStep("ftruncate");
        if (::ftruncate(file.get(), size) != 0) {
            error = errno;
        }
    }
    if (error == 0) {
        error = syncFile(file.get(), meanwhile);
    }
    if (error != 0) {
        // The old content goes back; where even that fails, the copy stays and is named.
        int restored = copyContent(kept->fd(), file.get(), info.st_size, meanwhile);
        if (restored == 0) {
            writeStep("ftruncate");
            restored = ::ftruncate(file.get(), info.st_size) == 0 ? 0 : errno;
        }
        if (restored == 0) {
            restored = syncFile(file.get(), meanwhile);
        }
        FileReplaceResult result = failed(Outcome::CannotWrite, error);
        if (restored != 0) {
            result.reason += QStringLiteral("\n書き込む前の内容は %1 に残してあります。")
                                 .arg(QFile::decodeName(QByteArray::fromStdString(kept->name())));
            kept->keep();
        }
        return result;
    }
    kept->discard();
    return {};
}

// Whether this user replacing the file makes it theirs: only the superuser
// may give a file to another user.
bool ownerIsKept(const struct stat& old) {
    return ::geteuid() == 0 || old.st_uid == ::geteuid();
}

}  // namespace

FileReplaceResult replaceFileContents(const QString& path, const ContentWriter& writeContent,
                                      ReplaceOptions options) {
    const std::optional<Resolved> resolved = linkTarget(QFile::encodeName(path).toStdString());
    if (!resolved) {
        return failed(Outcome::CannotCreate, errno);
    }
    if (resolved->trap) {
        return {Outcome::Refused, EACCES,
                QStringLiteral("共有のフォルダにある、別のユーザーのシンボリックリンクです。"
                               "リンク先には書き込みません。")};
    }
    const std::string& target = resolved->path;
    const std::string folder = folderOf(target);
    struct stat old {};
    const bool exists = ::lstat(target.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) {
        return {Outcome::CannotWrite, 0, kNotRegular};
    }
    if (exists && !mayUse(old, folder)) {
        return {Outcome::Refused, EACCES,
                QStringLiteral("共有のフォルダにある、別のユーザーのファイルです。"
                               "書き込みません。")};
    }
    if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
        return failed(Outcome::CannotWrite, errno);
    }
    if (exists && !ownerIsKept(old)) {
        if (!options.writeInPlaceForOtherOwner) {
            return {Outcome::OwnerNotKept, 0,
                    QStringLiteral("ファイルの持ち主は別のユーザーです。")};
        }
        return writeInPlace(target, old, writeContent, options.meanwhile);
    }
    // Other names of the same file see the new content only if it stays the same file.
    if (exists && old.st_nlink > 1) {
        return writeInPlace(target, old, writeContent, options.meanwhile);
    }

    PendingFile file(folder, nameOf(target) + '.', LeftName::Temporary, target);
    if (const int error = file.open()) {
        if (exists && folderRefused(error)) {
            return writeInPlace(target, old, writeContent, options.meanwhile);
        }
        return failed(Outcome::CannotCreate, error);
    }
    if (exists) {
        takeOver(file.fd(), old);
    } else {
        // A new file gets the permissions any program's new file gets.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        writeStep("fchmod");
        (void)::fchmod(file.fd(), 0666 & ~mask);
    }
    off_t size = 0;
    FileReplaceResult written = writeContentInto(file.fd(), writeContent, size);
    if (!written.ok()) {
        return written;
    }
    int error = syncFile(file.fd(), options.meanwhile);
    if (error == 0) {
        error = file.complete();
    }
    if (error == 0) {
        writeStep("rename");
        if (::rename(file.name().c_str(), target.c_str()) != 0) {
            error = errno;
        }
    }
    if (error != 0) {
        return failed(Outcome::CannotWrite, error);
    }
    file.renamed();
    // The new name lasts only once the folder is on the disk too.
    if (const int synced = syncFolder(folder, options.meanwhile)) {
        return failed(Outcome::CannotWrite, synced);
    }
    return {};
}

FileReplaceResult replaceFileContents(const QString& path, const QByteArray& bytes) {
    return replaceFileContents(path, [&bytes](ContentSink& sink) {
        return sink.write(
            std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    });
}

}  // namespace ruleweave
