#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_replacing.h"
#include "tests/support/file_bytes.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/small_disk.h"
#include "tests/support/unprivileged.h"

namespace ruleweave::test {

namespace {

const QString kDiskFull = QStringLiteral("ディスクの空き領域が不足しています。");
const QString kTooLarge = QStringLiteral("ファイルが大きすぎます。");
const QString kNotRegular = QStringLiteral("通常のファイルではありません。");
const QString kAccessDenied = QStringLiteral("アクセスが拒否されました。");

struct stat statOf(const QString& path) {
    struct stat info {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info;
}

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

// The names in a folder, hidden ones included: a failed save leaves no
// temporary file behind.
QStringList namesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

}  // namespace

class FileReplacingTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        QVERIFY(m_dir.isValid());
        // Other users (the child processes below) may enter it.
        QVERIFY(::chmod(native(m_dir.path()).constData(), 0755) == 0);
    }
    void cleanup() {
        ::chmod(native(m_dir.path()).constData(), 0755);
        for (const QString& name : namesIn(m_dir.path())) {
            const QString path = m_dir.filePath(name);
            if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink()) {
                ::chmod(native(path).constData(), 0755);
                QDir(path).removeRecursively();
            } else {
                QFile::remove(path);
            }
        }
    }

    void createsANewFile() {
        const QString path = m_dir.filePath(QStringLiteral("new.txt"));
        QVERIFY(replaceFileContents(path, "table\r\n").ok());
        QCOMPARE(readAll(path), QByteArray("table\r\n"));
        const mode_t mask = ::umask(0);
        ::umask(mask);
        QCOMPARE(static_cast<mode_t>(statOf(path).st_mode & 07777), 0666 & ~mask);
    }

    // The new text goes to a file of its own that takes the old one's place,
    // with the old one's permissions.
    void replacesAnExistingFileKeepingItsPermissions() {
        const QString path = m_dir.filePath(QStringLiteral("old.txt"));
        QVERIFY(writeFile(path, "old text, longer than the new one"));
        QVERIFY(::chmod(native(path).constData(), 0640) == 0);
        const struct stat before = statOf(path);

        QVERIFY(replaceFileContents(path, "new").ok());

        QCOMPARE(readAll(path), QByteArray("new"));
        const struct stat after = statOf(path);
        QVERIFY(after.st_ino != before.st_ino);
        QCOMPARE(static_cast<mode_t>(after.st_mode & 07777), mode_t{0640});
        QCOMPARE(namesIn(m_dir.path()), QStringList{QStringLiteral("old.txt")});
    }

    void replacesTheFileALinkNamesAndKeepsTheLink() {
        const QString target = m_dir.filePath(QStringLiteral("target.txt"));
        const QString link = m_dir.filePath(QStringLiteral("link.txt"));
        QVERIFY(writeFile(target, "old"));
        QVERIFY(QFile::link(QStringLiteral("target.txt"), link));

        QVERIFY(replaceFileContents(link, "new").ok());

        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(QFileInfo(link).symLinkTarget(), target);
        QCOMPARE(readAll(target), QByteArray("new"));
    }

    // Every name of a file with several sees the new text: it is written in place.
    void aFileWithOtherHardLinksIsWrittenInPlace() {
        const QString path = m_dir.filePath(QStringLiteral("one.txt"));
        const QString other = m_dir.filePath(QStringLiteral("other.txt"));
        QVERIFY(writeFile(path, "old text, longer than the new one"));
        QVERIFY(::link(native(path).constData(), native(other).constData()) == 0);
        const ino_t before = statOf(path).st_ino;

        QVERIFY(replaceFileContents(path, "new").ok());

        QCOMPARE(readAll(path), QByteArray("new"));
        QCOMPARE(readAll(other), QByteArray("new"));
        QCOMPARE(statOf(path).st_ino, before);
        QCOMPARE(statOf(path).st_nlink, nlink_t{2});
    }

    // A FIFO, a socket and what a link to them names are no files to replace:
    // the save is refused and they stay what they are.
    void whatIsNoRegularFileIsRefused() {
        const QString fifo = m_dir.filePath(QStringLiteral("fifo"));
        QVERIFY(::mkfifo(native(fifo).constData(), 0666) == 0);
        const QString socketPath = m_dir.filePath(QStringLiteral("socket"));
        const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        qstrncpy(address.sun_path, native(socketPath).constData(), sizeof address.sun_path);
        QVERIFY(::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0);
        const QString link = m_dir.filePath(QStringLiteral("link"));
        QVERIFY(QFile::link(fifo, link));

        for (const QString& path : {fifo, socketPath, link}) {
            const FileReplaceResult result = replaceFileContents(path, "new");
            QCOMPARE(result.outcome, FileReplaceResult::Outcome::CannotWrite);
            QCOMPARE(result.reason, kNotRegular);
        }
        ::close(socket);
        QVERIFY(S_ISFIFO(statOf(fifo).st_mode));
        QVERIFY(S_ISSOCK(statOf(socketPath).st_mode));
        QVERIFY(S_ISLNK(statOf(link).st_mode));
        QCOMPARE(namesIn(m_dir.path()).size(), 3);
    }

    // A disk that fills up halfway (here a limit on the size of files): the
    // old file stays byte for byte, the reason is named, and no piece of the
    // new one is left beside it.
    void aFailedWriteLeavesTheOldFile_data() {
        QTest::addColumn<int>("size");
        QTest::newRow("short") << 100;
        QTest::newRow("long") << 100000;
    }
    void aFailedWriteLeavesTheOldFile() {
        QFETCH(int, size);
        const QString path = m_dir.filePath(QStringLiteral("kept.txt"));
        const QByteArray old = "old text\r\n";
        QVERIFY(writeFile(path, old));
        FileReplaceResult result;
        {
            const FileSizeLimit limit(64);
            QVERIFY(limit.applied());
            result = replaceFileContents(path, QByteArray(size, 'x'));
        }
        QCOMPARE(result.outcome, FileReplaceResult::Outcome::CannotWrite);
        QCOMPARE(result.reason, kTooLarge);
        QCOMPARE(readAll(path), old);
        QCOMPARE(namesIn(m_dir.path()), QStringList{QStringLiteral("kept.txt")});
    }

    void aFileThatCannotBeCreatedSaysWhy() {
        const QString path = m_dir.filePath(QStringLiteral("missing-folder/new.txt"));
        const FileReplaceResult result = replaceFileContents(path, "new");
        QCOMPARE(result.outcome, FileReplaceResult::Outcome::CannotCreate);
        QCOMPARE(result.reason, QStringLiteral("ファイルまたはフォルダがありません。"));
    }

    // A folder that takes no new file, holding the user's file: the file is
    // written in place, its old content kept in the user's cache folder until
    // the new one is whole; on a full disk the old text stays. The superuser
    // may write anywhere, so the writer is a child process running as an
    // ordinary user.
    void aFolderThatTakesNoNewFileIsWrittenInPlace_data() {
        QTest::addColumn<bool>("diskFull");
        QTest::newRow("room") << false;
        QTest::newRow("disk full") << true;
    }
    void aFolderThatTakesNoNewFileIsWrittenInPlace() {
        QFETCH(bool, diskFull);
        const QString folder = m_dir.filePath(QStringLiteral("locked"));
        QVERIFY(QDir().mkdir(folder));
        const QString path = folder + QStringLiteral("/open.txt");
        const QByteArray old = "old text, longer than the new one";
        QVERIFY(writeFile(path, old));
        QVERIFY(::chown(native(path).constData(), nobodyUid(), nobodyGid()) == 0);
        QVERIFY(::chmod(native(folder).constData(), 0555) == 0);
        const QString cache = m_dir.filePath(QStringLiteral("cache"));
        QVERIFY(QDir().mkdir(cache));
        QVERIFY(::chown(native(cache).constData(), nobodyUid(), nobodyGid()) == 0);
        const ino_t before = statOf(path).st_ino;
        const QByteArray text = diskFull ? QByteArray(100000, 'x') : QByteArray("new");

        const int outcome = runUnprivileged([&] {
            ::setenv("XDG_CACHE_HOME", native(cache).constData(), 1);
            // Confirms the folder refuses a new file to this user.
            const QByteArray probe = native(folder + QStringLiteral("/probe"));
            if (::open(probe.constData(), O_WRONLY | O_CREAT, 0600) >= 0 || errno != EACCES) {
                return false;
            }
            const FileSizeLimit limit(diskFull ? 64 : RLIM_INFINITY);
            const FileReplaceResult result = replaceFileContents(path, text);
            return diskFull ? result.reason == kTooLarge : result.ok();
        });

        QCOMPARE(outcome, kCheckHeld);
        QCOMPARE(readAll(path), diskFull ? old : text);
        QCOMPARE(statOf(path).st_ino, before);
        QCOMPARE(namesIn(folder), QStringList{QStringLiteral("open.txt")});
        QVERIFY(namesIn(cache + QStringLiteral("/ruleweave/kept")).isEmpty());
        QVERIFY(namesIn(cache + QStringLiteral("/ruleweave/writes")).isEmpty());
    }

    // A real full disk in each way of saving: a new file, a file replaced and
    // a file written in place. Nothing is lost, and the box can say why.
    void aFullDiskLosesNothing() {
        const QString disk = m_dir.filePath(QStringLiteral("disk"));
        QVERIFY(QDir().mkdir(disk));
        const QByteArray old(20000, 'o');
        const QByteArray text(100000, 'n');
        const int outcome = runOnSmallDisk(native(disk).toStdString(), 64 * 1024, [&] {
            const QString existing = disk + QStringLiteral("/old.txt");
            const QString linked = disk + QStringLiteral("/linked.txt");
            const QString fresh = disk + QStringLiteral("/new.txt");
            if (!writeFile(existing, old) || !writeFile(linked, old) ||
                ::link(native(linked).constData(), native(linked + "2").constData()) != 0) {
                return false;
            }
            for (const QString& path : {existing, linked, fresh}) {
                const FileReplaceResult result = replaceFileContents(path, text);
                if (result.outcome != FileReplaceResult::Outcome::CannotWrite ||
                    result.error != ENOSPC || result.reason != kDiskFull) {
                    return false;
                }
            }
            return readAll(existing) == old && readAll(linked) == old &&
                   namesIn(disk) == QStringList{QStringLiteral("linked.txt"),
                                                QStringLiteral("linked.txt2"),
                                                QStringLiteral("old.txt")};
        });
        QCOMPARE(outcome, kCheckHeld);
    }

    // The superuser saving another user's file leaves it theirs, setuid bit and all.
    void ownerGroupAndSetuidBitAreKept() {
        const QString path = m_dir.filePath(QStringLiteral("theirs.txt"));
        QVERIFY(writeFile(path, "old"));
        QVERIFY(::chown(native(path).constData(), nobodyUid(), nobodyGid()) == 0);
        QVERIFY(::chmod(native(path).constData(), 06755) == 0);

        QVERIFY(replaceFileContents(path, "new").ok());

        const struct stat after = statOf(path);
        QCOMPARE(readAll(path), QByteArray("new"));
        QCOMPARE(after.st_uid, nobodyUid());
        QCOMPARE(after.st_gid, nobodyGid());
        QCOMPARE(static_cast<mode_t>(after.st_mode & 07777), mode_t{06755});
    }

    // An ordinary user saving another user's file it may write: replacing it
    // would make it the saver's, so it is refused, unchanged; asked to, the
    // saver writes it in place and it stays the other user's.
    void anotherUsersFileIsNotTakenOver() {
        const QString folder = m_dir.filePath(QStringLiteral("shared"));
        QVERIFY(QDir().mkdir(folder));
        QVERIFY(::chmod(native(folder).constData(), 0777) == 0);
        const QString path = folder + QStringLiteral("/theirs.txt");
        QVERIFY(writeFile(path, "old"));
        QVERIFY(::chmod(native(path).constData(), 0666) == 0);
        const ino_t before = statOf(path).st_ino;

        const int refused = runUnprivileged([&] {
            return replaceFileContents(path, "new").outcome ==
                   FileReplaceResult::Outcome::OwnerNotKept;
        });
        QCOMPARE(refused, kCheckHeld);
        QCOMPARE(readAll(path), QByteArray("old"));

        const int written = runUnprivileged([&] {
            ::setenv("XDG_CACHE_HOME", native(folder + QStringLiteral("/cache")).constData(), 1);
            ReplaceOptions options;
            options.writeInPlaceForOtherOwner = true;
            return replaceFileContents(
                       path, [](ContentSink& sink) { return sink.write("new"); }, options)
                .ok();
        });
        QCOMPARE(written, kCheckHeld);
        QCOMPARE(readAll(path), QByteArray("new"));
        QCOMPARE(statOf(path).st_uid, uid_t{0});
        QCOMPARE(statOf(path).st_ino, before);
    }

    // In a sticky folder anyone may write, a link or a file another user put
    // there is a trap: the save is refused, and the file it would have
    // reached stays byte for byte. What the user or the folder's owner put
    // there is used as anywhere else.
    void aSharedFolderSetsNoTrap_data() {
        QTest::addColumn<QString>("planted");
        QTest::addColumn<uid_t>("plantedBy");
        QTest::addColumn<bool>("refused");
        QTest::newRow("another user's link") << "link" << kOtherUid << true;
        QTest::newRow("another user's hard-linked file") << "hard link" << kOtherUid << true;
        QTest::newRow("the user's own link") << "link" << nobodyUid() << false;
        QTest::newRow("the folder owner's link") << "link" << uid_t{0} << false;
    }
    void aSharedFolderSetsNoTrap() {
        QFETCH(QString, planted);
        QFETCH(uid_t, plantedBy);
        QFETCH(bool, refused);
        const QString shared = m_dir.filePath(QStringLiteral("shared"));
        QVERIFY(QDir().mkdir(shared));
        QVERIFY(::chmod(native(shared).constData(), 01777) == 0);
        // The saving user's private file, and the other user's.
        const QString home = m_dir.filePath(QStringLiteral("home"));
        QVERIFY(QDir().mkdir(home));
        QVERIFY(::chown(native(home).constData(), nobodyUid(), nobodyGid()) == 0);
        QVERIFY(::chmod(native(home).constData(), 0700) == 0);
        const QString victim = home + QStringLiteral("/victim.txt");
        QVERIFY(writeFile(victim, "private"));
        QVERIFY(::chown(native(victim).constData(), nobodyUid(), nobodyGid()) == 0);
        const QString report = shared + QStringLiteral("/report.txt");
        QString reached = victim;
        if (planted == QLatin1String("link")) {
            QVERIFY(QFile::link(victim, report));
            QVERIFY(::lchown(native(report).constData(), plantedBy, plantedBy) == 0);
        } else {
            QVERIFY(writeFile(report, "theirs"));
            QVERIFY(::chmod(native(report).constData(), 0666) == 0);
            QVERIFY(::chown(native(report).constData(), plantedBy, plantedBy) == 0);
            QVERIFY(::link(native(report).constData(), native(shared + "/mine.txt").constData()) ==
                    0);
            reached = report;
        }
        const QByteArray before = readAll(reached);

        const int outcome = runUnprivileged([&] {
            ::setenv("XDG_CACHE_HOME", native(home + QStringLiteral("/cache")).constData(), 1);
            const FileReplaceResult result = replaceFileContents(report, "table");
            return refused ? result.outcome == FileReplaceResult::Outcome::Refused &&
                                 !result.reason.isEmpty()
                           : result.ok();
        });

        QCOMPARE(outcome, kCheckHeld);
        QCOMPARE(readAll(reached), refused ? before : QByteArray("table"));
        QCOMPARE(QFileInfo(report).isSymLink(), planted == QLatin1String("link"));
    }

    // The user's own file without write permission is refused with the
    // system's reason, never replaced.
    void aFileTheUserMayNotWriteIsRefused() {
        const QString folder = m_dir.filePath(QStringLiteral("own"));
        QVERIFY(QDir().mkdir(folder));
        QVERIFY(::chown(native(folder).constData(), nobodyUid(), nobodyGid()) == 0);
        const QString path = folder + QStringLiteral("/read-only.txt");
        QVERIFY(writeFile(path, "old"));
        QVERIFY(::chown(native(path).constData(), nobodyUid(), nobodyGid()) == 0);
        QVERIFY(::chmod(native(path).constData(), 0444) == 0);

        const int outcome = runUnprivileged([&] {
            const FileReplaceResult result = replaceFileContents(path, "new");
            return result.outcome == FileReplaceResult::Outcome::CannotWrite &&
                   result.error == EACCES && result.reason == kAccessDenied;
        });
        QCOMPARE(outcome, kCheckHeld);
        QCOMPARE(readAll(path), QByteArray("old"));
        QCOMPARE(namesIn(folder), QStringList{QStringLiteral("read-only.txt")});
    }

    // A writer that gives up (the user declined a question halfway) leaves
    // the file and its folder as they were.
    void aWriterThatGivesUpChangesNothing() {
        const QString path = m_dir.filePath(QStringLiteral("kept.txt"));
        QVERIFY(writeFile(path, "old"));
        const FileReplaceResult result = replaceFileContents(path, [](ContentSink& sink) {
            return sink.write(QByteArray(3 * 1024 * 1024, 'n').toStdString()) && false;
        });
        QCOMPARE(result.outcome, FileReplaceResult::Outcome::Cancelled);
        QCOMPARE(readAll(path), QByteArray("old"));
        QCOMPARE(namesIn(m_dir.path()), QStringList{QStringLiteral("kept.txt")});
    }

private:
    QTemporaryDir m_dir;
};

}  // namespace ruleweave::test

QTEST_GUILESS_MAIN(ruleweave::test::FileReplacingTest)
#include "file_replacing_test.moc"
