/*
 * Checks the text area Memo through its public calls: how added lines join existing text, how
 * lines are counted, how line breaks are written for saving, and who gets a key press. The first
 * two checks are table driven: Qt Test runs a slot once for each row of the _data slot with the
 * same name, and the slot fetches its columns by name. Each run builds its own Memo, so no text
 * carries over. The key tests show the window and wait for it before sending keys.
 */
#include <QAction>
#include <QMainWindow>
#include <QtTest>

#include "platform/memo.h"

namespace ruleweave::test {

class MemoTest : public QObject {
    Q_OBJECT

private slots:
    void addLineFollowsTheLineBreakRule_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QString>("after");
        // Behind empty text or a line break, an added line gets a break after it. Behind
        // unfinished text the break goes in front instead, so "x" plus "a" gives "x\na" with no
        // break at the end.
        QTest::newRow("empty area") << "" << QStringList{"a"} << "a\n";
        QTest::newRow("after a line break") << "x\n" << QStringList{"a"} << "x\na\n";
        QTest::newRow("behind text without break") << "x" << QStringList{"a"} << "x\na";
        QTest::newRow("two lines behind text") << "x" << QStringList{"a", "b"} << "x\na\nb";
        // The empty line only ends the text line; the next one starts after it.
        QTest::newRow("empty line behind text") << "x" << QStringList{"", "b"} << "x\nb\n";
        QTest::newRow("table into empty area")
            << "" << QStringList{"+--+", "|ab|", "+--+"} << "+--+\n|ab|\n+--+\n";
        QTest::newRow("only a line break") << "\n" << QStringList{"a"} << "\na\n";
    }
    void addLineFollowsTheLineBreakRule() {
        QFETCH(QString, before);
        QFETCH(QStringList, added);
        QFETCH(QString, after);

        // One call per line and one call for all lines must agree, so a batch has to follow the
        // same break rule from line to line.
        Memo oneByOne;
        oneByOne.setPlainText(before);
        for (const QString& line : added) {
            oneByOne.addLine(line);
        }
        QCOMPARE(oneByOne.toPlainText(), after);

        Memo batched;
        batched.setPlainText(before);
        batched.addLines(added);
        QCOMPARE(batched.toPlainText(), after);
    }

    void lineCountIsZeroOnlyWithoutAnyCharacter_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lines");
        QTest::newRow("empty") << "" << 0;
        // A break ends its line and opens no further one: "abc\n" counts 1, while "a\nb" counts 2.
        QTest::newRow("one line break") << "\n" << 1;
        QTest::newRow("text") << "abc" << 1;
        QTest::newRow("text and break") << "abc\n" << 1;
        QTest::newRow("two breaks") << "\n\n" << 2;
        QTest::newRow("two lines") << "a\nb" << 2;
    }
    void lineCountIsZeroOnlyWithoutAnyCharacter() {
        QFETCH(QString, text);
        QFETCH(int, lines);
        Memo memo;
        memo.setPlainText(text);
        QCOMPARE(memo.lineCount(), lines);
        QCOMPARE(memo.holdsText(), lines != 0);
    }

    void savedTextSeparatesLinesWithCrLf() {
        Memo memo;
        memo.addLines({"a", "b"});
        // The final \r\n comes from the break that addLines leaves behind the last line in an area
        // that was empty.
        QCOMPARE(memo.textWithCrLf(), QString("a\r\nb\r\n"));
    }

    void tabTypesATabCharacter() {
        Memo memo;
        memo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&memo));
        QTest::keyClick(&memo, Qt::Key_A);
        QTest::keyClick(&memo, Qt::Key_Tab);
        // Tab could also move the focus on, so both the text and the focus are checked.
        QCOMPARE(memo.toPlainText(), QString("a\t"));
        QVERIFY(memo.hasFocus());
    }

    // The menu's keys reach the menu even where the text area has its own use
    // for them, and do nothing at all while their item is disabled.
    void menuKeysTakePrecedence() {
        QMainWindow window;
        auto* memo = new Memo(&window);
        window.setCentralWidget(memo);
        QAction* remove = window.addAction(QStringLiteral("delete"));
        remove->setShortcut(QKeySequence(Qt::Key_Delete));
        QAction* copy = window.addAction(QStringLiteral("copy"));
        copy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
        // Memo is given the same key sequences as the window's actions. Delete and Ctrl+C are also
        // editing keys.
        memo->setMenuShortcuts({remove->shortcut(), copy->shortcut()});
        QSignalSpy removed(remove, &QAction::triggered);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        memo->setFocus();
        memo->setPlainText("abc");
        // With the cursor before "a", a Delete handled by the text area would remove that letter
        // and show in the text checks.
        memo->moveCursor(QTextCursor::Start);

        QTest::keyClick(memo, Qt::Key_Delete);
        QCOMPARE(removed.count(), 1);
        QCOMPARE(memo->toPlainText(), QString("abc"));

        remove->setEnabled(false);
        QTest::keyClick(memo, Qt::Key_Delete);
        QCOMPARE(removed.count(), 1);
        QCOMPARE(memo->toPlainText(), QString("abc"));

        // Keys outside the shortcut list still type at the cursor.
        QTest::keyClick(memo, Qt::Key_X);
        QCOMPARE(memo->toPlainText(), QString("xabc"));
    }
};

}  // namespace ruleweave::test

QTEST_MAIN(ruleweave::test::MemoTest)
#include "memo_test.moc"
