#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>

#include "core/cp932.h"
#include "platform/ini_file.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/refused_settings_file.h"
#include "tests/support/unprivileged.h"

namespace ruleweave::test {

namespace {

// Text with Japanese characters has to pass through here, both as input and as expected output,
// because the files hold code page 932 and not UTF-8.
QByteArray inCodePage932(const QString& text) {
    return QByteArray::fromStdString(utf8ToCp932(text.toStdString()).bytes);
}

// Opening with WriteOnly empties an existing file first, and the QFile closes on return, so a
// reader opened afterwards sees these bytes alone.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that cannot be opened gives the same empty result as an empty one, so a test must make
// the file readable before comparing.
QByteArray readBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}

// The message of the error save() throws; empty where it saves.
QString saveError(IniFile& ini) {
    // Only IniFileError becomes text. Another exception passes through and is not mistaken for a
    // refused save.
    try {
        ini.save();
    } catch (const IniFileError& error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

// A folder's permissions, changed while the object lives.
class FolderMode {
public:
    FolderMode(const QString& folder, mode_t mode) : m_folder(QFile::encodeName(folder)) {
        struct stat info {};
        ::stat(m_folder.constData(), &info);
        // The mask drops the file type and keeps the permission bits together with setuid, setgid
        // and sticky, which is the form chmod takes.
        m_saved = info.st_mode & 07777;
        ::chmod(m_folder.constData(), mode);
    }
    // A failed QCOMPARE returns from the test early; restoring in the destructor still gives the
    // next init() a folder it can remove files from.
    ~FolderMode() { ::chmod(m_folder.constData(), m_saved); }
    // A copy would put the old mode back as soon as it died, while the original still counts on
    // the changed one.
    FolderMode(const FolderMode&) = delete;
    FolderMode& operator=(const FolderMode&) = delete;

private:
    QByteArray m_folder;
    mode_t m_saved = 0700;
};

// Waits until process `pid` waits for a lock, as /proc/locks shows ("->").
bool waitUntilBlockedOnALock(pid_t pid) {
    // The blanks on both sides make the number match a whole field: 123 is not found in a line
    // about process 1234.
    const QByteArray waiting = " " + QByteArray::number(pid) + " ";
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 10000) {
        // The file is opened anew in each round, since the list of locks changes while we wait.
        QFile locks(QStringLiteral("/proc/locks"));
        if (locks.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : locks.readAll().split('\n')) {
                if (line.contains("->") && line.contains(waiting)) {
                    return true;
                }
            }
        }
        // Gives up the processor so that the other process can get as far as its lock.
        QThread::yieldCurrentThread();
    }
    // Ten seconds went by without a match. The caller gets false instead of hanging.
    return false;
}

}  // namespace

class IniFileTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        QVERIFY(m_folder.isValid());
        m_path = m_folder.filePath(QStringLiteral("tool.INI"));
        QFile::remove(m_path);
        QDir().rmdir(m_path);
    }

    void missingFileSectionOrKeyGivesTheDefault() {
        const IniFile missingFile(m_path);
        QCOMPARE(missingFile.readInteger("Form", "Top", 100), 100);
        QCOMPARE(missingFile.readBool("Form", "InitMax", true), true);
        QCOMPARE(missingFile.readString("Attribute", "FontName", "x"), QStringLiteral("x"));
        QVERIFY(!QFile::exists(m_path));  // reading creates nothing

        writeBytes(m_path, "[Form]\r\nTop=5\r\n");
        const IniFile ini(m_path);
        QCOMPARE(ini.readInteger("Form", "Left", 100), 100);
        // Top exists, but in [Form]. A key counts only within the section asked for, so the result
        // is 9 and not 5.
        QCOMPARE(ini.readInteger("Attribute", "Top", 9), 9);
        QCOMPARE(ini.readInteger("Form", "Top", 100), 5);
    }

    void integers_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("expected");
        // Must equal the default that integers() passes to readInteger, or the rows for rejected
        // values fail.
        const int fallback = 650;
        QTest::newRow("decimal") << QByteArray("42") << 42;
        QTest::newRow("blanks around") << QByteArray("  42 ") << 42;
        QTest::newRow("minus") << QByteArray("-7") << -7;
        QTest::newRow("plus") << QByteArray("+8") << 8;
        QTest::newRow("0x") << QByteArray("0x5") << 5;
        QTest::newRow("0X") << QByteArray("0X1f") << 31;
        QTest::newRow("dollar") << QByteArray("$10") << 16;
        // Hexadecimal values may fill all 32 bits and are taken as two's complement, so $FFFFFFFF
        // is -1, whereas decimal 2147483648, one above INT_MAX, is rejected below.
        QTest::newRow("all 32 bits") << QByteArray("$FFFFFFFF") << -1;
        QTest::newRow("smallest") << QByteArray("-2147483648") << INT_MIN;
        QTest::newRow("letters") << QByteArray("abc") << fallback;
        // The whole value must be a number: the leading 12 is not used.
        QTest::newRow("digits then letters") << QByteArray("12px") << fallback;
        QTest::newRow("fraction") << QByteArray("1.5") << fallback;
        QTest::newRow("empty") << QByteArray("") << fallback;
        QTest::newRow("prefix only") << QByteArray("0x") << fallback;
        QTest::newRow("sign only") << QByteArray("-") << fallback;
        QTest::newRow("not a hex digit") << QByteArray("$1G") << fallback;
        QTest::newRow("too large") << QByteArray("2147483648") << fallback;
        // This is 2 to the power of 32, which needs a 33rd bit.
        QTest::newRow("too many hex digits") << QByteArray("0x100000000") << fallback;
    }
    void integers() {
        QFETCH(QByteArray, value);
        QFETCH(int, expected);
        writeBytes(m_path, "[Form]\r\nWidth=" + value + "\r\n");
        QCOMPARE(IniFile(m_path).readInteger("Form", "Width", 650), expected);
    }

    void booleansAreIntegers() {
        writeBytes(m_path, "[A]\r\nTwo=2\r\nZero=0\r\nWord=yes\r\n");
        const IniFile ini(m_path);
        QCOMPARE(ini.readBool("A", "Two", false), true);
        QCOMPARE(ini.readBool("A", "Zero", true), false);
        // "yes" is no number, so the default comes back. Asking with true and then with false
        // shows that the word itself has no influence.
        QCOMPARE(ini.readBool("A", "Word", true), true);
        QCOMPARE(ini.readBool("A", "Word", false), false);
    }

    void strings() {
        // The limit falls between the two bytes of the last character, after kMaxStringBytes - 1
        // single-byte letters.
        const QString longText = QString(IniFile::kMaxStringBytes - 1, QLatin1Char('a')) +
                                 QStringLiteral("表");  // its second byte would be the 2048th
        writeBytes(m_path, inCodePage932(QStringLiteral("[A]\r\nQuoted=\"  two words  \"\r\n"
                                                        "Single='x'\r\nOne=\"\r\n"
                                                        "Blanks=\t ＭＳ ゴシック \r\nEmpty=\r\n"
                                                        "Long=") +
                                         longText + QStringLiteral("\r\n")));
        const IniFile ini(m_path);
        QCOMPARE(ini.readString("A", "Quoted", {}), QStringLiteral("  two words  "));
        QCOMPARE(ini.readString("A", "Single", {}), QStringLiteral("x"));
        // A lone quote has no partner to be removed with, so it stays part of the value.
        QCOMPARE(ini.readString("A", "One", {}), QStringLiteral("\""));
        QCOMPARE(ini.readString("A", "Blanks", {}), QStringLiteral("ＭＳ ゴシック"));
        // A key that is present with nothing after "=" gives an empty string, not the default;
        // readInteger, in contrast, falls back on an empty value.
        QCOMPARE(ini.readString("A", "Empty", QStringLiteral("default")), QString());
        // The character that fits only by half is dropped whole, leaving just the letters.
        QCOMPARE(ini.readString("A", "Long", {}), longText.left(IniFile::kMaxStringBytes - 1));
    }

    // Names match whatever their case, and a double-byte character whose
    // second byte is "]" does not end a section name. A key rewritten keeps
    // its spelling.
    void namesAreFoundWithoutRegardToCase() {
        writeBytes(m_path, inCodePage932(QStringLiteral("top=1\r\n[fORM]\r\n  tOp = 7\r\n"
                                                        "Top=8\r\n[ゾーン]\r\nKey=9\r\n")));
        IniFile ini(m_path);
        // Of the three candidates, top=1 stands before any section and Top=8 is a later duplicate,
        // so the first match inside the section, 7, wins.
        QCOMPARE(ini.readInteger("Form", "TOP", 0), 7);
        QCOMPARE(ini.readInteger(QStringLiteral("ゾーン"), "key", 0), 9);

        ini.writeInteger("FORM", "Top", 100);
        ini.save();
        // Only the first of the duplicate keys changes. Its line loses the blanks at the start and
        // around "=", while Top=8 and the line before the first section stay as they were.
        QCOMPARE(readBytes(m_path),
                 inCodePage932(QStringLiteral("top=1\r\n[fORM]\r\ntOp=100\r\nTop=8\r\n"
                                              "[ゾーン]\r\nKey=9\r\n")));
    }

    // The keys written are read back at once, and reach the file together.
    void writingCreatesTheFileSectionsAndKeys() {
        IniFile ini(m_path);
        ini.writeInteger("Form", "Top", -12);
        QCOMPARE(ini.readInteger("Form", "Top", 0), -12);
        QVERIFY(!QFile::exists(m_path));
        ini.writeBool("Form", "InitMax", true);
        ini.writeString("Attribute", "FontName", QStringLiteral("ＭＳ ゴシック"));
        ini.writeBool("Attribute", "DataForm", false);
        ini.save();
        // Sections and keys appear in the order they were written, with booleans stored as 1 and
        // 0.
        QCOMPARE(readBytes(m_path),
                 QByteArray("[Form]\r\nTop=-12\r\nInitMax=1\r\n[Attribute]\r\nFontName=") +
                     inCodePage932(QStringLiteral("ＭＳ ゴシック")) +
                     QByteArray("\r\nDataForm=0\r\n"));
    }

    // A last line without a line end keeps it so when rewritten.
    void rewritingKeepsEveryOtherLine() {
        const QByteArray original = inCodePage932(QStringLiteral(
            "; written by hand\r\n[Other]\r\nKey=表示\r\nnot a key\r\n\r\n"
            "[Form]\r\nTop=7\r\n; left comes later\r\n\r\n[Attribute]\r\nLineType=2"));
        writeBytes(m_path, original);
        IniFile ini(m_path);
        ini.writeInteger("Form", "Top", 100);
        // Left is new to [Form]. It goes after the section's last line that is not blank, here the
        // comment, so the blank line still separates it from [Attribute].
        ini.writeInteger("Form", "Left", 5);
        ini.writeInteger("Attribute", "LineType", 3);
        ini.save();
        QCOMPARE(readBytes(m_path),
                 inCodePage932(
                     QStringLiteral("; written by hand\r\n[Other]\r\nKey=表示\r\nnot a key\r\n\r\n"
                                    "[Form]\r\nTop=100\r\n; left comes later\r\nLeft=5\r\n\r\n"
                                    "[Attribute]\r\nLineType=3")));
    }

    void failedWriteNamesTheFile() {
        const QString blocker = m_folder.filePath(QStringLiteral("plain-file"));
        writeBytes(blocker, "x");
        const QString path = blocker + QStringLiteral("/tool.INI");
        // Nothing is thrown for the impossible path here or by writeInteger; the error comes from
        // save().
        IniFile ini(path);
        ini.writeInteger("Form", "Top", 1);
        QCOMPARE(
            saveError(ini),
            QDir::toNativeSeparators(path) +
                QStringLiteral(" に書き込めません\nパスの途中にフォルダでないものがあります。"));
    }

    // A disk that fills while the file is written (here a file size limit):
    // the error is reported and the old file stays as it was.
    void aWriteCutShortIsAnErrorAndKeepsTheOldFile() {
        const QByteArray old = "[Form]\r\nTop=5\r\n";
        writeBytes(m_path, old);
        IniFile ini(m_path);
        // The value alone is 200 bytes and cannot fit under the limit of 64, while the old text of
        // 15 bytes does.
        ini.writeString("Attribute", "FontName", QString(200, QLatin1Char('x')));
        QString error;
        {
            const FileSizeLimit limit(64);
            QVERIFY(limit.applied());
            error = saveError(ini);
        }
        QCOMPARE(error, m_path + QStringLiteral(" に書き込めません\nファイルが大きすぎます。"));
        QCOMPARE(readBytes(m_path), old);
    }

    // The same where the folder takes no new file, so that the file is written
    // in place: the new text must fit before the old one is touched. Folder
    // permissions do not refuse root: the writer is an ordinary user.
    void aFullDiskKeepsTheOldFileWrittenInPlace() {
        const QByteArray old = "[Form]\r\nTop=5\r\n[Other]\r\nimportant=keep me\r\n";
        writeBytes(m_path, old);
        QVERIFY(QFile::setPermissions(
            m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::WriteOther));
        // The user's own file, so that it is written in place without asking,
        // its old content kept in the user's cache folder meanwhile.
        QVERIFY(::chown(QFile::encodeName(m_path).constData(), nobodyUid(), nobodyGid()) == 0);
        const QString cache = m_folder.filePath(QStringLiteral("cache"));
        QVERIFY(QDir().mkdir(cache));
        QVERIFY(::chown(QFile::encodeName(cache).constData(), nobodyUid(), nobodyGid()) == 0);
        const FolderMode locked(m_folder.path(), 0555);
        const int outcome = runUnprivileged([this, cache] {
            ::setenv("XDG_CACHE_HOME", QFile::encodeName(cache).constData(), 1);
            IniFile ini(m_path);
            ini.writeString("Attribute", "FontName", QString(200, QLatin1Char('x')));
            const FileSizeLimit limit(64);
            return saveError(ini).endsWith(QStringLiteral("\nファイルが大きすぎます。"));
        });
        QCOMPARE(outcome, kCheckHeld);
        QCOMPARE(readBytes(m_path), old);
    }

    // Another user's settings file (two users sharing a portable copy) is
    // not taken over by replacing it: the end of the program says so, and
    // the file stays theirs, as it was.
    void anotherUsersFileIsNotTakenOver() {
        const QByteArray old = "[Form]\r\nTop=5\r\n";
        writeBytes(m_path, old);
        QVERIFY(::chmod(QFile::encodeName(m_path).constData(), 0666) == 0);
        const FolderMode shared(m_folder.path(), 0777);
        const int outcome = runUnprivileged([this] {
            IniFile ini(m_path);
            ini.writeInteger("Form", "Top", 7);
            return saveError(ini) ==
                   m_path +
                       QStringLiteral(" に書き込めません\nファイルの持ち主は別のユーザーです。");
        });
        QCOMPARE(outcome, kCheckHeld);
        QCOMPARE(readBytes(m_path), old);
        QCOMPARE(QFileInfo(m_path).ownerId(), 0u);
    }

    // A file that is there but cannot be read is not written over with the
    // keys alone, which would lose the rest of it; the box says so.
    void anUnreadableFileIsNotWritten() {
        const QByteArray old = "[Other]\r\nimportant=keep me\r\n[Form]\r\nTop=5\r\n";
        writeBytes(m_path, old);
        QVERIFY(QFile::setPermissions(m_path, QFile::WriteOwner | QFile::WriteOther));
        // The folder accepts new files from everyone, so the refusal can only come from the file
        // being unreadable.
        const FolderMode open(m_folder.path(), 0777);
        const int outcome = runUnprivileged([this] {
            IniFile ini(m_path);
            // Reading does not report the problem: it gives the default 100, although the file
            // says 5.
            if (ini.readInteger("Form", "Top", 100) != 100) {
                return false;
            }
            ini.writeInteger("Form", "Top", 1);
            return saveError(ini) ==
                   m_path + QStringLiteral(
                                " に書き込めません\n読み込めないファイルは書き換えません: "
                                "アクセスが拒否されました。");
        });
        QCOMPARE(outcome, kCheckHeld);
        QVERIFY(QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner));
        QCOMPARE(readBytes(m_path), old);
    }

    // Two programs saving at once take turns, each writing into the file as
    // the other left it: here the other holds the lock, changes the file and
    // lets go while this one waits.
    void savingWaitsForAnotherSaveAndKeepsWhatItWrote() {
        writeBytes(m_path, "[Form]\r\nTop=5\r\n");
        IniFile ini(m_path);
        QCOMPARE(ini.readInteger("Form", "Top", 0), 5);
        ini.writeInteger("Form", "Left", 7);

        // The lock is taken on the folder, not on the INI file; the test relies on save() waiting
        // for that same lock.
        const int folder = ::open(QFile::encodeName(m_folder.path()).constData(),
                                  O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        QVERIFY(folder >= 0);
        QCOMPARE(::flock(folder, LOCK_EX), 0);
        // The child gets its own copy of ini, with Top=5 already read and Left=7 not yet saved. It
        // ends with _exit, so no destructor there removes the shared temporary folder.
        const pid_t saver = ::fork();
        QVERIFY(saver >= 0);
        if (saver == 0) {
            // The lock belongs to the parent's descriptor alone.
            ::close(folder);
            ini.save();
            ::_exit(0);
        }
        // The result is checked only after the lock is released and the child collected. Failing
        // at once would return with the child still waiting.
        const bool waited = waitUntilBlockedOnALock(saver);
        // Written only once the child is blocked, so what it read earlier is out of date by the
        // time it gets the lock.
        writeBytes(m_path, "[Form]\r\nTop=6\r\nWidth=600\r\n");
        ::close(folder);
        int status = 0;
        QCOMPARE(::waitpid(saver, &status, 0), saver);
        QVERIFY(waited);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        // Top=6 and Width=600 survive and Left=7 is added: save() merges the keys written into the
        // file as it is now, and the Top=5 merely read earlier is not put back.
        QCOMPARE(readBytes(m_path), QByteArray("[Form]\r\nTop=6\r\nWidth=600\r\nLeft=7\r\n"));
    }

    // A program that holds the lock and never lets go is waited for a few
    // seconds, not for ever: the keys are not written and the error says why.
    // The lock given up on is let go of as soon as it comes.
    void aLockHeldTooLongIsWaitedForAFewSecondsOnly() {
        const QByteArray old = "[Form]\r\nTop=5\r\n";
        writeBytes(m_path, old);
        const int folder = ::open(QFile::encodeName(m_folder.path()).constData(),
                                  O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        QVERIFY(folder >= 0);
        QCOMPARE(::flock(folder, LOCK_EX), 0);
        IniFile ini(m_path);
        ini.writeInteger("Form", "Top", 6);
        QElapsedTimer waited;
        waited.start();
        const QString error = saveError(ini);
        const qint64 elapsed = waited.elapsed();
        ::close(folder);

        QCOMPARE(error,
                 m_path + QStringLiteral(" に書き込めません\nほかのプログラムが設定ファイルを"
                                         "ロックしたままなので、設定を保存しませんでした。"));
        QVERIFY2(elapsed >= IniFile::kLockWait.count() - 50 && elapsed < 10000,
                 QByteArray::number(elapsed).constData());
        QCOMPARE(readBytes(m_path), old);
        IniFile again(m_path);
        again.writeInteger("Form", "Top", 7);
        QCOMPARE(saveError(again), QString());
        QCOMPARE(readBytes(m_path), QByteArray("[Form]\r\nTop=7\r\n"));
    }

    // A FIFO (which would keep an open waiting for a writer), a device
    // (endless) and a huge file are never read: the defaults, a reason, and
    // no write.
    void whatIsNoSettingsFileIsNeitherReadNorWritten_data() {
        addRefusedSettingsFileRows();
        QTest::newRow("folder") << "folder" << notAFileReason();
    }
    void whatIsNoSettingsFileIsNeitherReadNorWritten() {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        const QByteArray path = QFile::encodeName(m_path);
        if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(m_path));
        } else {
            QVERIFY(makeRefusedSettingsFile(kind, m_path, "[Form]\r\nTop=5\r\n",
                                            (qint64{1} << 20) + 1));
        }
        struct stat before {};
        QCOMPARE(::lstat(path.constData(), &before), 0);

        IniFile ini(m_path);
        QCOMPARE(ini.readInteger("Form", "Top", 100), 100);
        QCOMPARE(ini.refusal(), reason);
        ini.writeInteger("Form", "Top", 1);
        QCOMPARE(saveError(ini), m_path + QStringLiteral(" に書き込めません\n") + reason);

        struct stat after {};
        QCOMPARE(::lstat(path.constData(), &after), 0);
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(after.st_size, before.st_size);
        QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    }

private:
    QTemporaryDir m_folder;
    QString m_path;
};

}  // namespace ruleweave::test

QTEST_GUILESS_MAIN(ruleweave::test::IniFileTest)
#include "ini_file_test.moc"
