/*
 * Keeps one small file for each write in progress, so that a later start can tell what a killed
 * program left behind. WriteRecord::create() locks and stores the record, identify() rewrites it
 * once the named file is whole, and remove() deletes it at the end. settleUnfinishedWrites() reads
 * the records whose lock it can get, compares each with the file now under the recorded name, and
 * deletes or reports that file. textOf() and fieldsOf() are the two halves of the record format
 * and must change together.
 */
#include "write_journal.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string_view>

#include "platform/write_steps.h"

namespace ruleweave {

namespace {

WriteStepHook g_stepHook = nullptr;
bool g_unnamedFilesAllowed = true;

std::string cacheHome() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    // A relative XDG_CACHE_HOME is invalid and is ignored, as the base directory rules ask.
    if (cache != nullptr && cache[0] == '/') {
        return cache;
    }
    // With no cache variable, a HOME of /home/u gives /home/u/.cache. An unset or relative HOME
    // gives way to the home folder in the user database, and an unknown user to the root folder.
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
        const passwd* user = ::getpwuid(::geteuid());
        home = user != nullptr ? user->pw_dir : "/";
    }
    return std::string(home) + "/.cache";
}

}  // namespace

int makeFolders(const std::string& folder) {
    // The search starts at 1 to skip the root's slash, so /a/b makes /a, then /a/b when no slash
    // is left. A folder already there is no error, which lets two programs make the same path at
    // once.
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            return errno;
        }
        if (slash == std::string::npos) {
            return 0;
        }
    }
}

namespace {

// fsync of a file does not cover its entry in the folder; without this a new record's name could
// be missing after a power cut.
int syncFolder(const std::string& folder) {
    const FileDescriptor handle(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (handle.get() < 0) {
        return errno;
    }
    writeStep("record fsync folder");
    return ::fsync(handle.get()) == 0 ? 0 : errno;
}

void lock(int fd) {
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
}

// A record's fields, each ended by a NUL: names may hold any other byte.
struct Fields {
    LeftName kind = LeftName::Temporary;
    std::string left;
    std::string target;
    std::string identity;  // empty until the file's content is whole
};

std::string identityOf(const struct stat& file) {
    return std::to_string(file.st_dev) + ' ' + std::to_string(file.st_ino) + ' ' +
           std::to_string(file.st_size) + ' ' + std::to_string(file.st_mtim.tv_sec) + '.' +
           std::to_string(file.st_mtim.tv_nsec);
}

std::string textOf(const Fields& fields) {
    std::string text;
    // A temporary name /d/t for /d/f with no identity yet becomes temporary, /d/t, /d/f and an
    // empty field, each with its NUL; the empty one keeps the count at four.
    for (const std::string& field :
         {std::string(fields.kind == LeftName::KeptCopy ? "kept" : "temporary"), fields.left,
          fields.target, fields.identity}) {
        text += field;
        text += '\0';
    }
    return text;
}

std::optional<Fields> fieldsOf(std::string_view text) {
    // Fewer than four NULs mean a record cut short, which counts as none. Bytes after the fourth
    // NUL are ignored.
    std::string parts[4];
    for (std::string& part : parts) {
        const std::size_t end = text.find('\0');
        if (end == std::string_view::npos) {
            return std::nullopt;
        }
        part = std::string(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    Fields fields;
    fields.kind = parts[0] == "kept" ? LeftName::KeptCopy : LeftName::Temporary;
    fields.left = parts[1];
    fields.target = parts[2];
    // Only an absolute name is taken: a relative one would be looked up, and perhaps deleted, in
    // whatever folder the program was started from.
    if (fields.left.empty() || fields.left[0] != '/') {
        return std::nullopt;
    }
    fields.identity = parts[3];
    return fields;
}

// Whether the file under `left` is the one a record names. One the record
// gives no identity for was made by the program after the record and never
// finished: made by the record's writer, alone under its name.
bool isRecordedFile(const Fields& fields, const struct stat& info, uid_t writer) {
    if (!S_ISREG(info.st_mode)) {
        return false;
    }
    // A file changed or replaced since no longer matches, so it is neither deleted nor reported.
    if (!fields.identity.empty()) {
        return identityOf(info) == fields.identity;
    }
    return info.st_uid == writer && info.st_nlink == 1;
}

}  // namespace

void setWriteStepHook(WriteStepHook hook) {
    g_stepHook = hook;
}

void setUnnamedFilesAllowed(bool allowed) {
    g_unnamedFilesAllowed = allowed;
}

bool unnamedFilesAllowed() {
    return g_unnamedFilesAllowed;
}

void writeStep(const char* step) {
    if (g_stepHook != nullptr) {
        g_stepHook(step);
    }
}

int writeAt(int fd, const char* bytes, std::size_t size, off_t offset, const char* step) {
    // Pieces of a size a write of a regular file takes whole.
    constexpr std::size_t kPiece = 1024 * 1024;
    std::size_t done = 0;
    while (done < size) {
        writeStep(step);
        // Example: 2.5 MiB go out as 1, 1 and 0.5 MiB. The count moves by what was really written,
        // so a short write continues at the right offset.
        const ssize_t wrote = ::pwrite(fd, bytes + done, std::min(size - done, kPiece),
                                       offset + static_cast<off_t>(done));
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

std::string writeRecordFolder() {
    return cacheHome() + "/ruleweave/writes";
}

std::string keptCopyFolder() {
    return cacheHome() + "/ruleweave/kept";
}

std::string randomNamePart(std::size_t size) {
    static constexpr std::string_view kLetters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string part(size, 'x');
    unsigned char noise[32] = {};
    if (::getrandom(noise, sizeof noise, 0) < 0) {
        // Without the kernel's randomness the time and the process still differ.
        const auto seed =
            static_cast<unsigned>(::getpid()) ^ static_cast<unsigned>(std::time(nullptr));
        for (std::size_t i = 0; i < sizeof noise; ++i) {
            noise[i] = static_cast<unsigned char>(seed >> (i % 4 * 8));
        }
    }
    for (std::size_t i = 0; i < size; ++i) {
        // There are 62 letters and digits, so a byte of 200 gives 200 % 62 = 14, the letter O.
        // Parts longer than 32 characters repeat the noise from its start.
        part[i] = kLetters[noise[i % sizeof noise] % kLetters.size()];
    }
    return part;
}

WriteRecord::WriteRecord(FileDescriptor file, std::string path, LeftName kind, std::string left,
                         std::string target)
    : m_file(std::move(file)),
      m_path(std::move(path)),
      m_kind(kind),
      m_left(std::move(left)),
      m_target(std::move(target)) {}

// Does not unlink: a record not ended by remove() stays on the disk for a later start to settle.
WriteRecord::~WriteRecord() = default;

std::optional<WriteRecord> WriteRecord::create(LeftName kind, const std::string& left,
                                               const std::string& target,
                                               const struct stat* leftFile) {
    const std::string folder = writeRecordFolder();
    if (const int error = makeFolders(folder)) {
        errno = error;
        return std::nullopt;
    }
    for (;;) {
        const std::string path = folder + '/' + randomNamePart(12);
        writeStep("record open");
        // O_EXCL makes a name already taken fail with EEXIST, and the loop then draws another, so
        // no other write's record is overwritten.
        FileDescriptor file(
            ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (file.get() < 0) {
            if (errno == EEXIST) {
                continue;
            }
            return std::nullopt;
        }
        // Locked before anything is in it: a start meanwhile skips it.
        lock(file.get());
        WriteRecord record(std::move(file), path, kind, left, target);
        if (const int error =
                record.store(leftFile != nullptr ? identityOf(*leftFile) : std::string())) {
            record.remove();
            errno = error;
            return std::nullopt;
        }
        return record;
    }
}

int WriteRecord::store(const std::string& identity) {
    // The first three fields stay the same for the record's life, so adding the identity only
    // lengthens the text, and no stale bytes are left although the file is not truncated.
    const std::string text = textOf({m_kind, m_left, m_target, identity});
    // One write, never shorter than the one before: a kill leaves either.
    if (const int error = writeAt(m_file.get(), text.data(), text.size(), 0, "record pwrite")) {
        return error;
    }
    // A kill leaves what was written; a kept copy is to be found after a
    // power cut too, while a temporary name's record lives for a moment.
    if (m_kind != LeftName::KeptCopy) {
        return 0;
    }
    writeStep("record fsync");
    if (::fsync(m_file.get()) != 0) {
        return errno;
    }
    return syncFolder(writeRecordFolder());
}

int WriteRecord::identify(const struct stat& file) {
    return store(identityOf(file));
}

void WriteRecord::remove() {
    if (m_path.empty()) {
        return;
    }
    // The name goes while the file is still held open and locked, so no start can take the record
    // for an abandoned one. The cleared path makes a second call do nothing.
    writeStep("record unlink");
    ::unlink(m_path.c_str());
    m_path.clear();
    m_file = FileDescriptor(-1);
}

std::vector<KeptCopy> settleUnfinishedWrites() {
    std::vector<KeptCopy> kept;
    const std::string folder = writeRecordFolder();
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr) {
        return kept;
    }
    // Names are gathered first because the loop below deletes entries of the same folder. Record
    // names are letters and digits, so skipping a leading dot loses none.
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(listing)) {
        if (entry->d_name[0] != '.') {
            names.emplace_back(entry->d_name);
        }
    }
    ::closedir(listing);
    for (const std::string& name : names) {
        const std::string path = folder + '/' + name;
        const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
        struct stat info {};
        if (file.get() < 0 || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
            ::flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
            continue;  // a write still running, or no record
        }
        std::string text(static_cast<std::size_t>(std::min<off_t>(info.st_size, 1 << 16)), '\0');
        const ssize_t got = readFully(file.get(), text.data(), text.size(), 0);
        text.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
        if (const std::optional<Fields> fields = fieldsOf(text)) {
            struct stat left {};
            // lstat() sees a link itself, which isRecordedFile() then rejects as no regular file.
            if (::lstat(fields->left.c_str(), &left) == 0 &&
                isRecordedFile(*fields, left, info.st_uid)) {
                // A kept copy without an identity was never finished, so it is removed like a
                // temporary name.
                if (fields->kind == LeftName::KeptCopy && !fields->identity.empty()) {
                    kept.push_back({fields->left, fields->target});
                } else {
                    ::unlink(fields->left.c_str());
                }
            }
        }
        ::unlink(path.c_str());
    }
    return kept;
}

}  // namespace ruleweave
