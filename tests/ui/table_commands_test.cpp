// The Edit menu's and the context menu's items for the table at the cursor:
// its cells copied as CSV and as TAB text, and the table drawn again in place.
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QTextBlock>
#include <QTextCursor>
#include <QtTest>

#include <memory>

#include "platform/memo.h"
#include "tests/support/window_fixture.h"

namespace ruleweave::test {

namespace {

// Kanji, half-width katakana, a number, a comma, quotes and a cell of two lines.
const QString kSource = QStringLiteral(
    "品名,数量,メモ\n"
    "りんご,12,\"赤い\n青森産\"\n"
    "ﾐｶﾝ,3,\"a, \"\"b\"\"c\"\n");

// The table the window draws of kSource, read as quoted CSV, in `lineType`;
// the text area is left empty and the settings as they were.
QString drawn(TF_Main& window, int lineType, bool headingOnly = false) {
    const int lineTypeBefore = window.Conversion.LineType;
    const bool headingOnlyBefore = window.HeaderRuleOnly1->isChecked();
    window.Quoted1->setChecked(true);
    window.HeaderRuleOnly1->setChecked(headingOnly);
    window.Conversion.LineType = lineType;
    window.Memo1->clear();
    QGuiApplication::clipboard()->setText(kSource);
    window.N13Click();
    const QString table = window.Memo1->toPlainText();
    window.Memo1->clear();
    window.Conversion.LineType = lineTypeBefore;
    window.HeaderRuleOnly1->setChecked(headingOnlyBefore);
    return table;
}

void putCursorOnLine(TF_Main& window, int line) {
    window.Memo1->setTextCursor(QTextCursor(window.Memo1->document()->findBlockByNumber(line)));
}

// The items' enabled states, as the Edit menu shows them.
QList<bool> itemsShown(TF_Main& window) {
    emit window.N2->aboutToShow();
    return {window.CsvCopy1->isEnabled(), window.TabCopy1->isEnabled(),
            window.Redraw1->isEnabled()};
}

// Chooses `item` from the Edit menu, which brings the items up to date as it opens.
void choose(TF_Main& window, QAction* item) {
    emit window.N2->aboutToShow();
    item->trigger();
}

}  // namespace

class TableCommandsTest : public QObject {
    Q_OBJECT

private slots:
    // Every line of the table, rules and records, is "in the table"; the text
    // around it is not.
    void theItemsFollowTheCursor() {
        WindowFixture fixture;
        TF_Main& window = *fixture.window;
        QCOMPARE(window.CsvCopy1->text(), QStringLiteral("表をCSVとしてコピー(&V)"));
        QCOMPARE(window.TabCopy1->text(), QStringLiteral("表をTab区切りでコピー(&B)"));
        QCOMPARE(window.Redraw1->text(), QStringLiteral("表を作り直す(&W)"));
        const QList<bool> on = {true, true, true};
        const QList<bool> off = {false, false, false};
        QCOMPARE(itemsShown(window), off);

        window.Memo1->setPlainText(QStringLiteral("前文\n") + drawn(window, 2) +
                                   QStringLiteral("後文"));
        putCursorOnLine(window, 0);
        QCOMPARE(itemsShown(window), off);
        for (int line = 1; line <= 8; ++line) {
            putCursorOnLine(window, line);
            QCOMPARE(itemsShown(window), on);
        }
        putCursorOnLine(window, 9);
        QCOMPARE(itemsShown(window), off);

        // The context menu shows the same items, brought up to date.
        putCursorOnLine(window, 3);
        const std::unique_ptr<QMenu> menu(window.Memo1->createContextMenu());
        const QList<QAction*> items = menu->actions();
        QVERIFY(items.contains(window.CsvCopy1) && items.contains(window.TabCopy1) &&
                items.contains(window.Redraw1));
        QVERIFY(window.Redraw1->isEnabled());
    }

    void copiesTheCellsAsCsvAndTab() {
        WindowFixture fixture;
        TF_Main& window = *fixture.window;
        window.Memo1->setPlainText(QStringLiteral("前文\n") + drawn(window, 3));
        putCursorOnLine(window, 5);
        choose(window, window.CsvCopy1);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("品名,数量,メモ\n"
                                                                      "りんご,12,\"赤い\n青森産\"\n"
                                                                      "ﾐｶﾝ,3,\"a, \"\"b\"\"c\"\n"));
        choose(window, window.TabCopy1);
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("品名\t数量\tメモ\n"
                                "りんご\t12\t\"赤い\n青森産\"\n"
                                "ﾐｶﾝ\t3\t\"a, \"\"b\"\"c\"\n"));

        // Outside a table nothing is copied.
        QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
        putCursorOnLine(window, 0);
        window.CsvCopy1Click();
        window.TabCopy1Click();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
    }

    // A selection copies the cells of each table it meets, an empty line
    // between two tables.
    void aSelectionCopiesEachTableItMeets() {
        WindowFixture fixture;
        TF_Main& window = *fixture.window;
        window.Memo1->setPlainText(drawn(window, 1) + QStringLiteral("間\n") + drawn(window, 4));
        QTextCursor cursor(window.Memo1->document()->findBlockByNumber(4));
        cursor.setPosition(window.Memo1->document()->findBlockByNumber(12).position(),
                           QTextCursor::KeepAnchor);
        window.Memo1->setTextCursor(cursor);
        choose(window, window.TabCopy1);
        const QString cells = QStringLiteral(
            "品名\t数量\tメモ\n"
            "りんご\t12\t\"赤い\n青森産\"\n"
            "ﾐｶﾝ\t3\t\"a, \"\"b\"\"c\"\n");
        QCOMPARE(QGuiApplication::clipboard()->text(), cells + QStringLiteral("\n") + cells);
    }

    // The table at the cursor drawn again with the line type and the form now
    // set; the text around it as it was; one undo gives the old table back.
    void redrawsTheTableInPlace() {
        WindowFixture fixture;
        TF_Main& window = *fixture.window;
        const QString heavy = drawn(window, 1);
        const QString light = drawn(window, 2);
        const QString mixedHeadingOnly = drawn(window, 3, true);
        const QString before = QStringLiteral("前文\n");
        const QString after = QStringLiteral("後文\n");
        window.Memo1->setPlainText(before + heavy + after);
        window.Conversion.LineType = 2;
        putCursorOnLine(window, 4);
        choose(window, window.Redraw1);
        QCOMPARE(window.Memo1->toPlainText(), before + light + after);
        QVERIFY(fixture.messages.isEmpty());

        window.HeaderRuleOnly1->trigger();
        window.Conversion.LineType = 3;
        putCursorOnLine(window, 1);
        choose(window, window.Redraw1);
        QCOMPARE(window.Memo1->toPlainText(), before + mixedHeadingOnly + after);

        window.Memo1->undo();
        QCOMPARE(window.Memo1->toPlainText(), before + light + after);
        window.Memo1->undo();
        QCOMPARE(window.Memo1->toPlainText(), before + heavy + after);
    }

    // Every table of a selection, in one undo step.
    void redrawsEveryTableOfASelection() {
        WindowFixture fixture;
        TF_Main& window = *fixture.window;
        const QString light = drawn(window, 2);
        const QString text =
            drawn(window, 1) + QStringLiteral("間\n") + drawn(window, 4) + QStringLiteral("後文");
        window.Memo1->setPlainText(text);
        window.Conversion.LineType = 2;
        window.N10->trigger();
        choose(window, window.Redraw1);
        QCOMPARE(window.Memo1->toPlainText(),
                 light + QStringLiteral("間\n") + light + QStringLiteral("後文"));
        window.Memo1->undo();
        QCOMPARE(window.Memo1->toPlainText(), text);
    }
};

}  // namespace ruleweave::test

QTEST_MAIN(ruleweave::test::TableCommandsTest)
#include "table_commands_test.moc"
