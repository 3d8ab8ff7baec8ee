// A program killed at any step of a save leaves the file whole: the old
// content or the new one, or, where the file is written in place, the old
// content whole in a kept copy the next start names; and no temporary name.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/file_replacing.h"
#include "platform/ini_file.h"
#include "platform/write_journal.h"
#include "platform/write_steps.h"
#include "tests/support/unprivileged.h"

namespace ruleweave::test {

namespace {

int g_stopAt = 0;
int g_steps = 0;

void stopAtChosenStep() {
    if (++g_steps == g_stopAt) {
        ::raise(SIGKILL);
    }
}

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QStringList namesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

// The settings file's keys a run writes at its end, into a file that holds
// lines of its own besides.
constexpr char kSettingsWritten[] = "[Attribute]\r\nLineType=2\r\n";

// Saves `text` over `path` in a child process, as `uid` where it is not
// root, killed at its `step`-th write step; or, for the settings file, adds
// kSettingsWritten to it. True where it was killed, false where it ran to
// its end, which it must reach with the file written.
std::optional<bool> saveKilledAt(int step, uid_t uid, const QString& path, const QByteArray& text,
                                 bool settings) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (uid != 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0)) {
            ::_exit(3);
        }
        g_stopAt = step;
        setWriteStepHook(stopAtChosenStep);
        if (settings) {
            IniFile ini(path);
            ini.writeInteger(QStringLiteral("Attribute"), QStringLiteral("LineType"), 2);
            try {
                ini.save();
            } catch (const IniFileError&) {
                ::_exit(1);
            }
            ::_exit(0);
        }
        ::_exit(replaceFileContents(path, text).ok() ? 0 : 1);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) {
        return std::nullopt;
    }
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
        return true;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        return false;
    }
    return std::nullopt;
}

}  // namespace

class KilledWriteTest : public QObject {
    Q_OBJECT

private slots:
    void aKillAtAnyStepLosesNothing_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<int>("oldSize");
        QTest::addColumn<int>("newSize");
        constexpr int kMiB = 1024 * 1024;
        // Several writes of each content: a kill can fall between any two.
        QTest::newRow("replaced") << "replaced" << 3 * kMiB << 3 * kMiB + 5;
        QTest::newRow("hard link, shorter") << "hard link" << 3 * kMiB + 5 << 2 * kMiB + 7;
        QTest::newRow("hard link, longer") << "hard link" << 2 * kMiB + 7 << 3 * kMiB + 5;
        QTest::newRow("folder takes no new file") << "locked folder" << 3 * kMiB << 2 * kMiB;
        // The settings file, written at the end of every run, the same ways
        // (it is read only below 1 MiB).
        QTest::newRow("settings file") << "settings" << 900 * 1024 << 0;
        QTest::newRow("settings file, folder takes no new file")
            << "locked settings" << 900 * 1024 << 0;
    }
    void aKillAtAnyStepLosesNothing() {
        QFETCH(QString, way);
        QFETCH(int, oldSize);
        QFETCH(int, newSize);
        QTemporaryDir dir;
        QVERIFY(::chmod(native(dir.path()).constData(), 0755) == 0);
        const QString folder = dir.filePath(QStringLiteral("folder"));
        const QString path = folder + QStringLiteral("/table.txt");
        const QString otherName = folder + QStringLiteral("/other.txt");
        const QString cache = dir.filePath(QStringLiteral("cache"));
        QVERIFY(QDir().mkdir(folder) && QDir().mkdir(cache));
        const bool settings = way.contains(QLatin1String("settings"));
        const bool asUser = way.startsWith(QLatin1String("locked"));
        const uid_t uid = asUser ? nobodyUid() : 0;
        QVERIFY(::chown(native(cache).constData(), uid, uid) == 0);
        qputenv("XDG_CACHE_HOME", native(cache));

        QByteArray old(oldSize, 'o');
        old.replace(0, 3, "old");
        QByteArray text(newSize, 'n');
        text.replace(0, 3, "new");
        if (settings) {
            old = "[Other]\r\nkept=" + old + "\r\n";
            text = old + kSettingsWritten;
        }
        QStringList names{QStringLiteral("table.txt")};
        if (way == QLatin1String("hard link")) {
            names.prepend(QStringLiteral("other.txt"));
        }

        bool finished = false;
        int mixed = 0;
        int step = 1;
        for (; !finished && step < 500; ++step) {
            ::chmod(native(folder).constData(), 0755);
            QFile::remove(otherName);
            QVERIFY(write(path, old));
            QVERIFY(::chown(native(path).constData(), uid, uid) == 0);
            if (way == QLatin1String("hard link")) {
                QVERIFY(::link(native(path).constData(), native(otherName).constData()) == 0);
            }
            if (asUser) {
                QVERIFY(::chmod(native(folder).constData(), 0555) == 0);
            }

            const std::optional<bool> killed = saveKilledAt(step, uid, path, text, settings);
            QVERIFY2(killed.has_value(), qPrintable(QStringLiteral("step %1").arg(step)));
            finished = !*killed;

            // What the next start finds: the temporary names go, kept copies are named.
            const std::vector<KeptCopy> kept = settleUnfinishedWrites();
            const QByteArray now = readAll(path);
            QStringList left = namesIn(folder);
            for (const KeptCopy& copy : kept) {
                QCOMPARE(copy.target, native(path).toStdString());
                QCOMPARE(readAll(QFile::decodeName(QByteArray::fromStdString(copy.copy))), old);
                left.removeAll(QFileInfo(QFile::decodeName(copy.copy.c_str())).fileName());
                QVERIFY(::unlink(copy.copy.c_str()) == 0);
            }
            if (now != old && now != text) {
                ++mixed;
                QVERIFY2(kept.size() == 1,
                         qPrintable(QStringLiteral("step %1: mixed, no kept copy").arg(step)));
            }
            QCOMPARE(left, names);
            QVERIFY(namesIn(cache + QStringLiteral("/ruleweave/writes")).isEmpty());
            QVERIFY(namesIn(cache + QStringLiteral("/ruleweave/kept")).isEmpty());
            if (way == QLatin1String("hard link")) {
                QCOMPARE(readAll(otherName), now);
            }
        }
        QVERIFY(finished);
        QCOMPARE(readAll(path), text);
        // The steps were there to be killed at, and in place a kill can mix the file.
        QVERIFY(step > 10);
        QCOMPARE(mixed > 0, asUser || way == QLatin1String("hard link"));
        qunsetenv("XDG_CACHE_HOME");
    }
};

}  // namespace ruleweave::test

QTEST_GUILESS_MAIN(ruleweave::test::KilledWriteTest)
#include "killed_write_test.moc"
