#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/file_replacing.h"

namespace ruleweave::test {

namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

struct stat statOf(const QString& path) {
    struct stat info {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info;
}

// Files grow no larger than `bytes` while it lives; writes past it fail
// (EFBIG) instead of raising SIGXFSZ.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        m_savedHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit lowered = m_saved;
        lowered.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_savedHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_saved{};
    void (*m_savedHandler)(int) = nullptr;
};

}  // namespace

class FileReplacingTest : public QObject {
    Q_OBJECT

private slots:
    void init() { QVERIFY(m_dir.isValid()); }
    void cleanup() {
        QDir dir(m_dir.path());
        dir.setFilter(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& name : dir.entryList()) {
            QFile::remove(dir.filePath(name));
        }
    }

    void createsANewFile() {
        const QString path = m_dir.filePath(QStringLiteral("new.txt"));
        QVERIFY(replaceFileContents(path, "table\r\n").ok());
        QCOMPARE(readAll(path), QByteArray("table\r\n"));
    }

    // The new text goes to a file of its own that takes the old one's place,
    // with the old one's permissions.
    void replacesAnExistingFileKeepingItsPermissions() {
        const QString path = m_dir.filePath(QStringLiteral("old.txt"));
        write(path, "old text, longer than the new one");
        QVERIFY(QFile::setPermissions(
            path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
        const struct stat before = statOf(path);

        QVERIFY(replaceFileContents(path, "new").ok());

        QCOMPARE(readAll(path), QByteArray("new"));
        const struct stat after = statOf(path);
        QVERIFY(after.st_ino != before.st_ino);
        QCOMPARE(static_cast<mode_t>(after.st_mode & 07777), mode_t{0644});
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("old.txt")});
    }

    void replacesTheFileALinkNamesAndKeepsTheLink() {
        const QString target = m_dir.filePath(QStringLiteral("target.txt"));
        const QString link = m_dir.filePath(QStringLiteral("link.txt"));
        write(target, "old");
        QVERIFY(QFile::link(target, link));

        QVERIFY(replaceFileContents(link, "new").ok());

        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(QFileInfo(link).symLinkTarget(), target);
        QCOMPARE(readAll(target), QByteArray("new"));
    }

    // A disk that fills up halfway: the old file stays byte for byte, and no
    // piece of the new one is left beside it. A short text fails only when
    // the last of it is written out, a long one on the way.
    void aFailedWriteLeavesTheOldFile_data() {
        QTest::addColumn<int>("size");
        QTest::newRow("short") << 100;
        QTest::newRow("long") << 100000;
    }
    void aFailedWriteLeavesTheOldFile() {
        QFETCH(int, size);
        const QString path = m_dir.filePath(QStringLiteral("kept.txt"));
        const QByteArray old = "old text\r\n";
        write(path, old);
        FileReplaceResult result;
        {
            const FileSizeLimit limit(64);
            result = replaceFileContents(path, QByteArray(size, 'x'));
        }
        QCOMPARE(result.outcome, FileReplaceResult::Outcome::CannotWrite);
        QVERIFY(!result.reason.isEmpty());
        QCOMPARE(readAll(path), old);
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("kept.txt")});
    }

    void aFileThatCannotBeCreatedSaysWhy() {
        const QString path = m_dir.filePath(QStringLiteral("missing-folder/new.txt"));
        const FileReplaceResult result = replaceFileContents(path, "new");
        QCOMPARE(result.outcome, FileReplaceResult::Outcome::CannotCreate);
        QVERIFY(!result.reason.isEmpty());
    }

    // A folder that takes no new file, holding a file that may be written:
    // the file is written in place. The superuser may write anywhere, so the
    // writer is a child process running as an ordinary user.
    void aFolderThatTakesNoNewFileIsWrittenInPlace() {
        QVERIFY(::chmod(QFile::encodeName(m_dir.path()).constData(), 0755) == 0);
        const QString folder = m_dir.filePath(QStringLiteral("locked"));
        QVERIFY(QDir().mkdir(folder));
        const QString path = folder + QStringLiteral("/open.txt");
        write(path, "old text");
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0666) == 0);
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0555) == 0);
        const ino_t before = statOf(path).st_ino;

        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
                ::_exit(3);
            }
            // Confirms the folder refuses a new file to this user.
            const QByteArray probe = QFile::encodeName(folder + QStringLiteral("/probe"));
            if (::open(probe.constData(), O_WRONLY | O_CREAT, 0600) >= 0 || errno != EACCES) {
                ::_exit(4);
            }
            ::_exit(replaceFileContents(path, "new").ok() ? 0 : 1);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        ::chmod(QFile::encodeName(folder).constData(), 0755);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
        QCOMPARE(readAll(path), QByteArray("new"));
        QCOMPARE(statOf(path).st_ino, before);
        QFile::remove(path);
        QDir().rmdir(folder);
    }

private:
    QTemporaryDir m_dir;
};

}  // namespace ruleweave::test

QTEST_GUILESS_MAIN(ruleweave::test::FileReplacingTest)
#include "file_replacing_test.moc"
