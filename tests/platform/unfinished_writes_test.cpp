#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include "platform/message_box.h"
#include "platform/unfinished_writes.h"
#include "platform/write_journal.h"
#include "tests/support/answer_scope.h"
#include "tests/support/file_bytes.h"

namespace ruleweave::test {

namespace {

// A kept copy as a write in place leaves it when the program is killed:
// whole, named, and recorded with its identity.
std::optional<WriteRecord> leaveKeptCopy(const std::string& copy, const std::string& target) {
    std::optional<WriteRecord> record = WriteRecord::create(LeftName::KeptCopy, copy, target);
    struct stat info {};
    if (!record || ::stat(copy.c_str(), &info) != 0 || record->identify(info) != 0) {
        return std::nullopt;
    }
    return record;
}

}  // namespace

class UnfinishedWritesTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        QVERIFY(m_dir.isValid());
        qputenv("XDG_CACHE_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("cache"))));
    }
    void cleanup() { qunsetenv("XDG_CACHE_HOME"); }

    // The next start names the file and where its old content is, once; the
    // copy stays for the user.
    void aKeptCopyIsReportedOnce() {
        const QString target = m_dir.filePath(QStringLiteral("table.txt"));
        const QString copy = m_dir.filePath(QStringLiteral("table.txt.kept-abc123"));
        QVERIFY(writeFile(target, "half written"));
        QVERIFY(writeFile(copy, "old"));
        // The record's lock goes with the killed program.
        QVERIFY(leaveKeptCopy(QFile::encodeName(copy).toStdString(),
                              QFile::encodeName(target).toStdString()));

        QStringList shown;
        const AnswerScope<MessageBox> answers([&shown](const MessageBox::Request& request) {
            shown.append(request.text);
            return MessageBox::Result::Ok;
        });
        reportUnfinishedWrites(nullptr);
        QCOMPARE(shown,
                 QStringList{
                     QStringLiteral("ファイル %1 を書き込んでいる間にプログラムが終了しました。\n"
                                    "書き込む前の内容を %2 に残してあります。")
                         .arg(target, copy)});
        QCOMPARE(QFile(copy).size(), 3);

        reportUnfinishedWrites(nullptr);
        QCOMPARE(shown.size(), 1);
    }

    // Another copy of the program still writing holds its record: a start
    // meanwhile leaves it alone and says nothing.
    void aWriteStillRunningIsLeftAlone() {
        const QString target = m_dir.filePath(QStringLiteral("busy.txt"));
        const QString copy = m_dir.filePath(QStringLiteral("busy.txt.kept-abc123"));
        QVERIFY(writeFile(copy, "old"));
        std::optional<WriteRecord> running = leaveKeptCopy(QFile::encodeName(copy).toStdString(),
                                                           QFile::encodeName(target).toStdString());
        QVERIFY(running);

        int boxes = 0;
        const AnswerScope<MessageBox> answers([&boxes](const MessageBox::Request&) {
            ++boxes;
            return MessageBox::Result::Ok;
        });
        reportUnfinishedWrites(nullptr);
        QCOMPARE(boxes, 0);
        QCOMPARE(QDir(QString::fromStdString(writeRecordFolder())).entryList(QDir::Files).size(),
                 1);
        running->remove();
    }

    // A name that is no longer the recorded file is the user's: it stays.
    void aNameTakenSinceIsNotTouched() {
        const QString left = m_dir.filePath(QStringLiteral("table.txt.Ab12Cd"));
        QVERIFY(writeFile(left, "temporary"));
        {
            std::optional<WriteRecord> record =
                WriteRecord::create(LeftName::Temporary, QFile::encodeName(left).toStdString(),
                                    QFile::encodeName(m_dir.filePath("table.txt")).toStdString());
            struct stat info {};
            QVERIFY(record && ::stat(QFile::encodeName(left).constData(), &info) == 0);
            QVERIFY(record->identify(info) == 0);
        }
        // The user's own file under that name since.
        QVERIFY(QFile::remove(left));
        QVERIFY(writeFile(left, "the user's"));
        const QString other = m_dir.filePath(QStringLiteral("report.txt.Zz99Yy"));
        QVERIFY(writeFile(other, "temporary"));
        {
            std::optional<WriteRecord> record =
                WriteRecord::create(LeftName::Temporary, QFile::encodeName(other).toStdString(),
                                    QFile::encodeName(m_dir.filePath("report.txt")).toStdString());
            struct stat info {};
            QVERIFY(record && ::stat(QFile::encodeName(other).constData(), &info) == 0);
            QVERIFY(record->identify(info) == 0);
        }

        QVERIFY(settleUnfinishedWrites().empty());
        QVERIFY(QFile::exists(left));
        QVERIFY(!QFile::exists(other));
        QVERIFY(QDir(QString::fromStdString(writeRecordFolder())).entryList(QDir::Files).isEmpty());
    }

private:
    QTemporaryDir m_dir;
};

}  // namespace ruleweave::test

QTEST_MAIN(ruleweave::test::UnfinishedWritesTest)
#include "unfinished_writes_test.moc"
