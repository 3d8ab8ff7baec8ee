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
#include "tests/support/file_bytes.h"
#include "tests/support/unprivileged.h"

namespace ruleweave::test {

namespace {

int g_stopAt = 0;
int g_steps = 0;
QStringList g_stepNames;

void noteStep(const char* step) {
    g_stepNames.append(QString::fromLatin1(step));
}

void stopAtChosenStep(const char*) {
    if (++g_steps == g_stopAt) {
        ::raise(SIGKILL);
    }
}

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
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
                                 bool settings, bool unnamed) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (uid != 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0)) {
            ::_exit(3);
        }
        g_stopAt = step;
        setWriteStepHook(stopAtChosenStep);
        setUnnamedFilesAllowed(unnamed);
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
        QTest::addColumn<bool>("unnamed");
        constexpr int kMiB = 1024 * 1024;
        // Each way with unnamed temporary files, and as on a file system
        // without them, where they are named from the start.
        for (const bool unnamed : {true, false}) {
            const auto row = [unnamed](const char* name) -> QTestData& {
                return QTest::addRow("%s%s", name, unnamed ? "" : ", named temporaries");
            };
            // Several writes of each content: a kill can fall between any two.
            row("replaced") << "replaced" << 3 * kMiB << 3 * kMiB + 5 << unnamed;
            row("hard link, shorter") << "hard link" << 3 * kMiB + 5 << 2 * kMiB + 7 << unnamed;
            row("hard link, longer") << "hard link" << 2 * kMiB + 7 << 3 * kMiB + 5 << unnamed;
            row("folder takes no new file") << "locked folder" << 3 * kMiB << 2 * kMiB << unnamed;
            // The settings file, written at the end of every run, the same
            // ways (it is read only below 1 MiB).
            row("settings file") << "settings" << 900 * 1024 << 0 << unnamed;
            row("settings file, folder takes no new file")
                << "locked settings" << 900 * 1024 << 0 << unnamed;
        }
    }
    void aKillAtAnyStepLosesNothing() {
        QFETCH(QString, way);
        QFETCH(int, oldSize);
        QFETCH(int, newSize);
        QFETCH(bool, unnamed);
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
            QVERIFY(writeFile(path, old));
            QVERIFY(::chown(native(path).constData(), uid, uid) == 0);
            if (way == QLatin1String("hard link")) {
                QVERIFY(::link(native(path).constData(), native(otherName).constData()) == 0);
            }
            if (asUser) {
                QVERIFY(::chmod(native(folder).constData(), 0555) == 0);
            }

            const std::optional<bool> killed =
                saveKilledAt(step, uid, path, text, settings, unnamed);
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

    // What makes the kills above safe after a power cut too: the new file is
    // synced before it takes the name and the folder after; in place, the
    // kept copy is named and its folder synced before the file is touched
    // (its room reserved first), and the file is synced before the copy goes.
    void theStepsComeInASafeOrder() {
        QTemporaryDir dir;
        qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.filePath(QStringLiteral("cache"))));
        const QString path = dir.filePath(QStringLiteral("table.txt"));
        QVERIFY(writeFile(path, "old"));
        setWriteStepHook(noteStep);

        g_stepNames.clear();
        QVERIFY(replaceFileContents(path, "new").ok());
        QStringList steps = g_stepNames;
        steps.removeIf([](const QString& step) { return step.startsWith("record"); });
        QCOMPARE(steps.mid(steps.indexOf("fsync")),
                 (QStringList{"fsync", "linkat", "rename", "fsync folder"}));

        QVERIFY(::link(QFile::encodeName(path).constData(),
                       QFile::encodeName(path + "2").constData()) == 0);
        g_stepNames.clear();
        QVERIFY(replaceFileContents(path, "newer").ok());
        steps = g_stepNames;
        steps.removeIf([](const QString& step) { return step.startsWith("record"); });
        const qsizetype named = steps.indexOf("linkat");
        QVERIFY(named >= 0);
        QCOMPARE(steps.mid(named, 3), (QStringList{"linkat", "fsync folder", "fallocate"}));
        QCOMPARE(steps.mid(steps.size() - 2), (QStringList{"fsync", "unlink"}));
        QCOMPARE(readAll(path + "2"), QByteArray("newer"));

        setWriteStepHook(nullptr);
        qunsetenv("XDG_CACHE_HOME");
    }
};

}  // namespace ruleweave::test

QTEST_GUILESS_MAIN(ruleweave::test::KilledWriteTest)
#include "killed_write_test.moc"
