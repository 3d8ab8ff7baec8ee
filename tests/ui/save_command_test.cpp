// Save replaces the chosen file only once the whole new text is written.
#include <QFileInfo>
#include <QtTest>

#include "platform/memo.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/window_fixture.h"

namespace ruleweave::test {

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
};

}  // namespace ruleweave::test

QTEST_MAIN(ruleweave::test::SaveCommandTest)
#include "save_command_test.moc"
