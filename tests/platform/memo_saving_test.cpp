#include <QTextCursor>
#include <QtTest>

#include <string>

#include "core/cp932.h"
#include "platform/memo.h"
#include "platform/memo_saving.h"

namespace ruleweave::test {

namespace {

// Keeps what it is given, each write as a piece; it can refuse from a piece on.
class KeptPieces final : public ContentSink {
public:
    explicit KeptPieces(int refuseFrom = -1) : m_refuseFrom(refuseFrom) {}
    bool write(std::string_view bytes) override {
        ++attempts;
        if (m_refuseFrom >= 0 && static_cast<int>(pieces.size()) >= m_refuseFrom) {
            return false;
        }
        pieces.emplace_back(bytes);
        return true;
    }
    std::string whole() const {
        std::string all;
        for (const std::string& piece : pieces) {
            all += piece;
        }
        return all;
    }
    std::vector<std::string> pieces;
    int attempts = 0;

private:
    int m_refuseFrom;
};

struct Asked {
    long line = 0;
    QString character;
};

}  // namespace

class MemoSavingTest : public QObject {
    Q_OBJECT

private slots:
    // The bytes written a block at a time are those of the whole text
    // converted at once, with the question answered yes.
    void writesTheSameBytesAsTheWholeText_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("one line") << QStringLiteral("abc");
        QTest::newRow("ending in a line break") << QStringLiteral("abc\n\n");
        QTest::newRow("table") << QStringLiteral("┏━┓\n┃表┃\n┗━┛\n");
        // Look-alikes of one code each, in the form the code page writes.
        QTest::newRow("look-alikes") << QStringLiteral("〜～−－¥\\‖∥");
        QTest::newRow("half-width katakana") << QStringLiteral("ﾃｰﾌﾞﾙ\n");
        QTest::newRow("no-break space and soft line break") << QStringLiteral("a\u00A0b\u2028c\nd");
        QTest::newRow("unencodable") << QStringLiteral("a☃\n😀b");
    }
    void writesTheSameBytesAsTheWholeText() {
        QFETCH(QString, text);
        Memo memo;
        memo.setPlainText(text);
        // What saving wrote when it converted the whole text at once.
        const std::string expected = utf8ToCp932(memo.textWithCrLf().toStdString()).bytes;
        KeptPieces file;
        QVERIFY(MemoSaving(*memo.document(), [](long, const QString&) { return true; })(file));
        QCOMPARE(file.whole(), expected);
    }

    // A text larger than one write goes in several, in order.
    void aLongTextGoesInSeveralWrites() {
        Memo memo;
        QStringList lines;
        for (int i = 0; i < 40000; ++i) {
            lines.append(QStringLiteral("┃%1┃東京┃").arg(i, 40));
        }
        memo.setPlainText(lines.join(QLatin1Char('\n')));
        KeptPieces file;
        QVERIFY(MemoSaving(*memo.document(), [](long, const QString&) { return true; })(file));
        QVERIFY(file.pieces.size() > 1);
        QCOMPARE(file.whole(), utf8ToCp932(memo.textWithCrLf().toStdString()).bytes);
    }

    // The question names the first character lost and its line, soft line
    // breaks counted as the file will have them; it is asked once, and a no
    // stops the writing.
    void theQuestionNamesTheFirstCharacterLost_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<long>("line");
        QTest::addColumn<QString>("character");
        QTest::newRow("second line") << QStringLiteral("abc\nx☃y☃") << 2L << QStringLiteral("☃");
        QTest::newRow("after a soft line break")
            << QStringLiteral("a\u2028b\nc😀") << 3L << QStringLiteral("😀");
        QTest::newRow("first line") << QStringLiteral("é") << 1L << QStringLiteral("é");
    }
    void theQuestionNamesTheFirstCharacterLost() {
        QFETCH(QString, text);
        QFETCH(long, line);
        QFETCH(QString, character);
        Memo memo;
        memo.setPlainText(text);
        std::vector<Asked> asked;
        const auto answer = [&asked](bool yes) {
            return [&asked, yes](long at, const QString& lost) {
                asked.push_back({at, lost});
                return yes;
            };
        };

        KeptPieces declined;
        QVERIFY(!MemoSaving(*memo.document(), answer(false))(declined));
        QCOMPARE(asked.size(), std::size_t{1});
        QCOMPARE(asked[0].line, line);
        QCOMPARE(asked[0].character, character);
        QVERIFY(declined.pieces.empty());

        KeptPieces accepted;
        QVERIFY(MemoSaving(*memo.document(), answer(true))(accepted));
        QCOMPARE(asked.size(), std::size_t{2});
        QVERIFY(accepted.whole().find('?') != std::string::npos);
    }

    // A write that fails stops the writing there: nothing is offered after it.
    void aFailedWriteStops() {
        Memo memo;
        memo.setPlainText(
            QString(100000, QLatin1Char('x'))
                .repeated(30)
                .replace(QStringLiteral("xxxxxxxxxx"), QStringLiteral("xxxxxxxxx\n")));
        KeptPieces file(1);
        QVERIFY(!MemoSaving(*memo.document(), [](long, const QString&) { return true; })(file));
        QCOMPARE(file.pieces.size(), std::size_t{1});
        QCOMPARE(file.attempts, 2);
    }
};

}  // namespace ruleweave::test

QTEST_MAIN(ruleweave::test::MemoSavingTest)
#include "memo_saving_test.moc"
