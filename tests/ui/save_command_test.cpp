// Save replaces the chosen file only once the whole new text is written.
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <string_view>
#include <thread>

#include "core/cp932.h"
#include "platform/memo.h"
#include "platform/write_steps.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/unprivileged.h"
#include "tests/support/window_fixture.h"

namespace ruleweave::test {

namespace {

std::atomic<bool> g_syncing{false};

// A disk that takes its time to sync the file.
void slowSync(const char* step) {
    if (std::string_view(step) == "fsync") {
        g_syncing = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        g_syncing = false;
    }
}

}  // namespace

class SaveCommandTest : public QObject {
    Q_OBJECT

private slots:
    // The disk fills up halfway through the new text (a file-size limit
    // stands in for it): the old file is kept byte for byte, and the error
    // box says so.
    void aSaveOntoAFullDiskKeepsTheOldFile() {
        WindowFixture fixture;
        TF_Main& window = *fixture.window;
        window.Memo1->setPlainText(QString(5000, QLatin1Char('x')));
        const QByteArray old = "old table\r\n";
        const QString path = fixture.writeFile("table.txt", old);

        {
            const ruleweave::test::FileSizeLimit limit(1024);
            QVERIFY(limit.applied());
            fixture.save(path);
        }

        QCOMPARE(
            fixture.messages,
            QStringList{QStringLiteral("ファイル %1 に書き込めません。\nファイルが大きすぎます。")
                            .arg(path)});
        QCOMPARE(WindowFixture::readFile(path), old);
        // No piece of the new text is left beside it.
        QStringList files = QDir(fixture.folder.path()).entryList(QDir::Files | QDir::Hidden);
        files.removeAll(QStringLiteral("ruleweave.INI"));
        QCOMPARE(files, QStringList{QStringLiteral("table.txt")});
    }

    void aSaveThroughALinkReplacesItsTargetAndKeepsItsPermissions() {
        WindowFixture fixture;
        TF_Main& window = *fixture.window;
        window.Memo1->setPlainText(QStringLiteral("表"));
        const QString target = fixture.writeFile("target.txt", "old");
        QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner));
        const QString link = fixture.path("link.txt");
        QVERIFY(QFile::link(target, link));

        fixture.save(link);

        QVERIFY(fixture.messages.isEmpty());
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(WindowFixture::readFile(target), QByteArray("\x95\x5c"));
        QCOMPARE(QFile::permissions(target),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    }

    void aFileThatCannotBeCreatedIsReported() {
        WindowFixture fixture;
        fixture.window->Memo1->setPlainText(QStringLiteral("a"));
        const QString path = fixture.path("missing/table.txt");
        fixture.save(path);
        QCOMPARE(fixture.messages.size(), 1);
        QVERIFY(fixture.messages[0].startsWith(
            QStringLiteral("ファイル %1 を作成できません。\n").arg(path)));
    }

    // A long text is written while the window handles its events; meanwhile
    // the window is busy and the text cannot be changed, and the file holds
    // the text as it was when Save was chosen.
    void theWindowAnswersWhileItSaves() {
        WindowFixture fixture;
        TF_Main& window = *fixture.window;
        QStringList lines;
        for (int i = 0; i < 60000; ++i) {
            lines.append(QStringLiteral("┃%1┃東京都千代田区┃").arg(i, 80));
        }
        const QString text = lines.join(QLatin1Char('\n'));
        window.Memo1->setPlainText(text);
        window.N3->setEnabled(true);
        const QString path = fixture.path("long.txt");

        // Ticks while the save dialog is open find the window idle; those
        // during the writing find it busy.
        int busyTicks = 0;
        bool heldStill = true;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            if (!window.isBusy()) {
                return;
            }
            ++busyTicks;
            heldStill =
                heldStill && window.Memo1->isReadOnly() && !window.Fail1->menuAction()->isEnabled();
            QTest::keyClicks(window.Memo1, QStringLiteral("typed"));
        });
        ticker.start(0);
        fixture.save(path);
        ticker.stop();

        QVERIFY(busyTicks > 0);
        QVERIFY(heldStill);
        QVERIFY(fixture.messages.isEmpty());
        QCOMPARE(window.Memo1->toPlainText(), text);
        const QByteArray expected =
            QByteArray::fromStdString(utf8ToCp932(text.toStdString()).bytes);
        QCOMPARE(WindowFixture::readFile(path), QByteArray(expected).replace("\n", "\r\n"));
        QVERIFY(!window.isBusy());
        QVERIFY(!window.Memo1->isReadOnly());
        QVERIFY(window.Fail1->menuAction()->isEnabled());
    }

    // A disk slow to sync the new file: the window answers meanwhile too.
    void theWindowAnswersWhileTheDiskSyncs() {
        WindowFixture fixture;
        TF_Main& window = *fixture.window;
        window.Memo1->setPlainText(QStringLiteral("表"));
        int ticksWhileSyncing = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout,
                         [&] { ticksWhileSyncing += g_syncing ? 1 : 0; });
        ticker.start(0);
        setWriteStepHook(slowSync);
        fixture.save(fixture.path("slow.txt"));
        setWriteStepHook(nullptr);
        ticker.stop();

        QVERIFY(ticksWhileSyncing > 0);
        QVERIFY(fixture.messages.isEmpty());
        QCOMPARE(WindowFixture::readFile(fixture.path("slow.txt")), QByteArray("\x95\x5c"));
    }

    // Another user's file the user may write: Save asks before writing it in
    // place, where it stays that user's; declined, it is left as it was.
    void anotherUsersFileIsWrittenInPlaceOnlyAfterAsking() {
        QTemporaryDir shared;
        QVERIFY(::chmod(QFile::encodeName(shared.path()).constData(), 0777) == 0);
        const QString path = shared.filePath(QStringLiteral("theirs.txt"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("old") == 3);
        }
        QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions(0x6666)));
        const auto saveAnswering = [&](MessageBox::Result answer) {
            return runUnprivileged([&] {
                ::setenv("XDG_CACHE_HOME", QFile::encodeName(shared.filePath("cache")).constData(),
                         1);
                WindowFixture fixture;
                fixture.window->Memo1->setPlainText(QStringLiteral("新しい表"));
                fixture.answer = answer;
                fixture.save(path);
                return fixture.requests.size() == 1 && fixture.requests[0].text.contains(path) &&
                       fixture.requests[0].buttons == MessageBox::Buttons::OkCancel;
            });
        };

        QCOMPARE(saveAnswering(MessageBox::Result::Cancel), kCheckHeld);
        QCOMPARE(WindowFixture::readFile(path), QByteArray("old"));

        QCOMPARE(saveAnswering(MessageBox::Result::Ok), kCheckHeld);
        QCOMPARE(WindowFixture::readFile(path), QByteArray("\x90\x56\x82\xb5\x82\xa2\x95\x5c"));
        QCOMPARE(QFileInfo(path).ownerId(), 0u);
    }
};

}  // namespace ruleweave::test

QTEST_MAIN(ruleweave::test::SaveCommandTest)
#include "save_command_test.moc"
