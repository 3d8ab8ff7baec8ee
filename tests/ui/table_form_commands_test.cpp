// The Settings menu's items for the table's form, as a conversion in the
// window draws them.
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

#include "platform/memo.h"
#include "tests/support/answer_scope.h"
#include "tests/support/modal_script.h"
#include "tests/support/window_fixture.h"
#include "ui/column_width_dialog.h"

namespace ruleweave::test {

namespace {

// Kanji, half-width katakana and numbers, in UTF-8 as another program puts it.
const QString kFruit = QStringLiteral("品名,数量\nりんご,12\nﾐｶﾝ,3\n");

// Leaves the text area with only what this conversion drew, so the tests can compare its whole
// text. The source also stays on the clipboard afterwards, which matters to a test that next
// checks what a copy put there.
void importText(TF_Main& window, const QString& text) {
    window.Memo1->clear();
    QGuiApplication::clipboard()->setText(text);
    window.N13Click();
}

}  // namespace

// Qt runs each private slot as one test, and a slot named with _data feeds rows to the slot of the
// same name. Each test builds its own WindowFixture, so a menu item toggled in one test does not
// reach the next; the clipboard, however, belongs to the whole program.
class TableFormCommandsTest : public QObject {
    Q_OBJECT

private slots:
    // Checked, the next conversion draws one rule, under the heading; the
    // table already shown stays as it is.
    void headerRuleOnlyDrawsOneSeparator() {
        WindowFixture fixture;
        TF_Main& window = *fixture.window;
        // Line type 4 draws with plain +, - and |, so the expected tables below can be written out
        // and counted by eye.
        window.Conversion.LineType = 4;
        importText(window, kFruit);
        const QString everyRule = window.Memo1->toPlainText();
        // Three records give four rules: the top one, one under the heading, one between the two
        // fruits and the bottom one. The columns are 6 and 4 half-widths wide, from りんご and 数量.
        QCOMPARE(everyRule.count(QStringLiteral("+------+----+")), 4);

        QCOMPARE(window.HeaderRuleOnly1->text(), QStringLiteral("見出しの下だけ罫線(&H)"));
        window.HeaderRuleOnly1->trigger();
        QVERIFY(window.HeaderRuleOnly1->isChecked());
        QCOMPARE(window.Memo1->toPlainText(), everyRule);
        importText(window, kFruit);
        // The top and bottom rules remain; of the inner ones only that under the heading is drawn,
        // so the two fruits now touch. Numbers are padded on the left to the width of 数量, while
        // names are padded on the right.
        QCOMPARE(window.Memo1->toPlainText(), QStringLiteral("+------+----+\n"
                                                             "|品名  |数量|\n"
                                                             "+------+----+\n"
                                                             "|りんご|  12|\n"
                                                             "|ﾐｶﾝ   |   3|\n"
                                                             "+------+----+\n"));

        // The item is a toggle: a second trigger must bring back exactly the table of four rules
        // from the same source.
        window.HeaderRuleOnly1->trigger();
        QVERIFY(!window.HeaderRuleOnly1->isChecked());
        importText(window, kFruit);
        QCOMPARE(window.Memo1->toPlainText(), everyRule);
    }

    // The dialog, for real: it shows the width in force, takes a typed one
    // with Enter, and offers no OK for 1, where no character fits.
    void maxColumnWidthDialogSetsTheWidth() {
        WindowFixture fixture;
        TF_Main& window = *fixture.window;
        window.Conversion.LineType = 4;
        // Opens the dialog through its menu item, types a width and presses Enter, checking on the
        // way that OK is offered or withheld and that the label follows the typed number. The
        // second function works on the dialog while it is open, so what the window took over can
        // only be checked after the call.
        const auto typeWidth = [&](const QString& typed, bool okOffered) {
            return scriptModal<ColumnWidthDialog>(
                [&] { window.MaxColumnWidth1->trigger(); },
                [&](ColumnWidthDialog& dialog) {
                    QCOMPARE(dialog.windowTitle(), QStringLiteral("列の最大幅"));
                    QTest::keyClicks(dialog.widthBox(), typed);
                    QCOMPARE(dialog.okButton()->isEnabled(), okOffered);
                    QCOMPARE(dialog.fullWidthLabel()->text(),
                             ColumnWidthDialog::fullWidthText(typed.toInt()));
                    // Enter is sent even when OK is disabled; for 1 the caller then checks that
                    // the width in force has not moved from 4.
                    QTest::keyClick(dialog.widthBox(), Qt::Key_Return);
                });
        };
        QCOMPARE(window.MaxColumnWidth1->text(), QStringLiteral("列の最大幅(&M)..."));
        QVERIFY(typeWidth(QStringLiteral("4"), true));
        QCOMPARE(window.tableForm().maxColumnWidth, 4);
        // ｱｲｳｴｵｶｷ is 7 half-widths, so at a width of 4 it breaks into ｱｲｳｴ and ｵｶｷ with one space
        // of padding. 佐藤 is two full-width characters, exactly 4, and stays whole; its cell is
        // blank on the second line of the record.
        importText(window, QStringLiteral("名前,備考\n佐藤,ｱｲｳｴｵｶｷ\n"));
        QCOMPARE(window.Memo1->toPlainText(), QStringLiteral("+----+----+\n"
                                                             "|名前|備考|\n"
                                                             "+----+----+\n"
                                                             "|佐藤|ｱｲｳｴ|\n"
                                                             "|    |ｵｶｷ |\n"
                                                             "+----+----+\n"));

        // The width shown is selected: typing replaces it.
        QVERIFY(typeWidth(QStringLiteral("1"), false));
        QCOMPARE(window.tableForm().maxColumnWidth, 4);
        // 0 is accepted although 1 is not: it stands for no limit, and the box shows it as words
        // rather than as a digit.
        QVERIFY(typeWidth(QStringLiteral("0"), true));
        QCOMPARE(window.tableForm().maxColumnWidth, 0);
        QVERIFY(scriptModal<ColumnWidthDialog>([&] { window.MaxColumnWidth1->trigger(); },
                                               [](ColumnWidthDialog& dialog) {
                                                   QCOMPARE(dialog.widthBox()->text(),
                                                            QStringLiteral("制限なし"));
                                                   // A width is typed and then the dialog is cancelled,
                                                   // so the 0 set before must still be in force.
                                                   QTest::keyClicks(dialog.widthBox(), "9");
                                                   dialog.reject();
                                               }));
        QCOMPARE(window.tableForm().maxColumnWidth, 0);
    }

    // The dialog says what its number counts, and shows it in full-width
    // characters beside it as it changes.
    void maxColumnWidthDialogCountsHalfWidths() {
        WindowFixture fixture;
        TF_Main& window = *fixture.window;
        // Sets the starting width without the dialog, so that the first label text read below
        // belongs to 24.
        window.selectMaxColumnWidth(24);
        QString shown;
        QString typedShown;
        QStringList labels;
        // The texts are copied out while the dialog exists and compared once it has closed.
        QVERIFY(scriptModal<ColumnWidthDialog>(
            [&] { window.MaxColumnWidth1->trigger(); },
            [&](ColumnWidthDialog& dialog) {
                shown = dialog.fullWidthLabel()->text();
                // An odd width leaves one half-width over: 25 is 12 full-width characters and 1
                // half-width, where 24 was 12 with nothing left.
                QTest::keyClicks(dialog.widthBox(), QStringLiteral("25"));
                typedShown = dialog.fullWidthLabel()->text();
                // Searches every label of the dialog, so the explanation may stand in any of them;
                // the joined texts double as the failure message.
                for (const QLabel* label : dialog.findChildren<QLabel*>()) {
                    labels << label->text();
                }
                dialog.reject();
            }));
        QCOMPARE(shown, QStringLiteral("半角 (全角 12 文字)"));
        QCOMPARE(typedShown, QStringLiteral("半角 (全角 12 文字と半角 1 文字)"));
        QVERIFY2(labels.join('\n').contains(QStringLiteral("半角で数えた幅 (全角 1 文字 = 2)")),
                 qPrintable(labels.join('\n')));
        // No limit has no count to convert. 2 is the smallest width that holds one full-width
        // character, and it has no half-width remainder to mention.
        QCOMPARE(ColumnWidthDialog::fullWidthText(0), QString());
        QCOMPARE(ColumnWidthDialog::fullWidthText(2), QStringLiteral("半角 (全角 1 文字)"));
    }

    // Disabled until a conversion has written a table; then the last table's
    // source goes to the clipboard again as Markdown, and the text area
    // stays as it is.
    void markdownCopyConvertsTheLastSourceAgain() {
        WindowFixture fixture;
        TF_Main& window = *fixture.window;
        QVERIFY(!window.MarkdownCopy1->isEnabled());
        QCOMPARE(window.MarkdownCopy1->text(), QStringLiteral("Markdownの表としてコピー(&M)"));

        window.Tab1->trigger();
        // The one-rule form is switched on to show that it has no bearing on the Markdown, which
        // is made from the source and not from the drawn lines.
        window.HeaderRuleOnly1->trigger();
        importText(window, QStringLiteral("品名\t数量\tメモ\nりんご\t12\ta|b\nﾐｶﾝ\t3\t¥100\n"));
        QVERIFY(window.MarkdownCopy1->isEnabled());
        const QString table = window.Memo1->toPlainText();

        // A later conversion that fails leaves the last table's source in place.
        importText(window, QStringLiteral("a\tb\n").repeated(5000));
        QCOMPARE(fixture.messages.size(), 1);
        // The failed import emptied the text area, so the table is put back by hand to check that
        // the copy leaves it alone. The clipboard is cleared because it still holds the refused
        // source.
        window.Memo1->setPlainText(table);
        QGuiApplication::clipboard()->clear();

        window.MarkdownCopy1->trigger();
        // The bar inside a|b is escaped, or it would end the cell. 数量 holds only numbers below its
        // heading and gets the right-aligned mark; メモ holds text and does not.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("| 品名 | 数量 | メモ |\n"
                                                                      "| --- | ---: | --- |\n"
                                                                      "| りんご | 12 | a\\|b |\n"
                                                                      "| ﾐｶﾝ | 3 | ¥100 |\n"));
        QCOMPARE(window.Memo1->toPlainText(), table);
    }

    // A source of a megabyte and more waits in a temporary file: the copy
    // is the same as from memory.
    void markdownCopyOfALargeSource() {
        WindowFixture fixture;
        TF_Main& window = *fixture.window;
        window.Tab1->trigger();
        const QString cell(250, QLatin1Char('x'));
        QString source = QStringLiteral("No\tメモ\n");
        QString markdown = QStringLiteral("| No | メモ |\n| ---: | --- |\n");
        // Source and expected Markdown grow side by side. Each record has 250 characters of text,
        // a tab, a line end and 1 to 4 digits, so 4500 of them come to about 1.15 million
        // characters, past the 1,048,576 checked below.
        for (int record = 1; record <= 4500; ++record) {
            source += QString::number(record) + QLatin1Char('\t') + cell + QLatin1Char('\n');
            markdown += QStringLiteral("| %1 | %2 |\n").arg(record).arg(cell);
        }
        QVERIFY(source.size() > 1024 * 1024);
        importText(window, source);
        QVERIFY(window.MarkdownCopy1->isEnabled());
        QGuiApplication::clipboard()->clear();
        window.MarkdownCopy1->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), markdown);
    }

    // Checked on a first start: the office forms are numbers, the phone
    // number, the version and the lone sign text; unchecked, the plain rule
    // draws the table it always did. Markdown's copy follows the rule the
    // last table was drawn by.
    void japaneseNumbersAlignOfficeFormsRight() {
        WindowFixture fixture;
        TF_Main& window = *fixture.window;
        window.Conversion.LineType = 4;
        QCOMPARE(window.JapaneseNumbers1->text(), QStringLiteral("通貨・割合・日付も右寄せ(&N)"));
        QVERIFY(window.JapaneseNumbers1->isChecked());
        const QStringList numbers = {QStringLiteral("¥120"),       QStringLiteral("￥1,200"),
                                     QStringLiteral("1,200円"),    QStringLiteral("10.0%"),
                                     QStringLiteral("▲500"),       QStringLiteral("△3"),
                                     QStringLiteral("１２３"),     QStringLiteral("(1,234)"),
                                     QStringLiteral("2025/04/10"), QStringLiteral("9:30")};
        const QStringList texts = {QStringLiteral("03-1234-5678"), QStringLiteral("1.2.3"),
                                   QStringLiteral("-")};
        // The heading is 20 half-widths wide and the longest cell, the phone number, only 12.
        // Every cell therefore has padding on one side, and that side tells how it was aligned.
        QString source = QStringLiteral("No\t金額・日付・時刻など\n");
        for (const QString& cell : numbers + texts) {
            source += QStringLiteral("x\t") + cell + QLatin1Char('\n');
        }
        importText(window, source);
        const QString japanese = window.Memo1->toPlainText();
        // A space before the cell and the frame right after it means right-aligned; the texts
        // below are looked for the other way round. Both kinds share one column, so the table
        // aligns cell by cell.
        for (const QString& cell : numbers) {
            QVERIFY2(japanese.contains(QLatin1Char(' ') + cell + QLatin1Char('|')),
                     qPrintable(cell));
        }
        for (const QString& cell : texts) {
            QVERIFY2(japanese.contains(QLatin1Char('|') + cell + QLatin1Char(' ')),
                     qPrintable(cell));
        }
        const QString prices = QStringLiteral("No\t額\nx\t¥120\nx\t▲500\n");
        importText(window, prices);
        // Switched off after the table was drawn: the copy must still mark the column as numbers.
        // Only after the same prices are imported again does the mark turn to plain text.
        window.JapaneseNumbers1->trigger();
        QVERIFY(!window.JapaneseNumbers1->isChecked());
        window.MarkdownCopy1->trigger();
        QVERIFY(QGuiApplication::clipboard()->text().contains(QStringLiteral("| --- | ---: |")));
        importText(window, prices);
        window.MarkdownCopy1->trigger();
        QVERIFY(QGuiApplication::clipboard()->text().contains(QStringLiteral("| --- | --- |")));

        // Under the plain rule two cells change sides: ¥120 goes left as text and the lone sign
        // goes right as a number. The phone number is left-aligned under both rules and sets the
        // column's width of 12.
        importText(window, QStringLiteral("No\t額\nx\t¥120\nx\t03-1234-5678\nx\t-\n"));
        QCOMPARE(window.Memo1->toPlainText(), QStringLiteral("+--+------------+\n"
                                                             "|No|額          |\n"
                                                             "+--+------------+\n"
                                                             "|x |¥120        |\n"
                                                             "+--+------------+\n"
                                                             "|x |03-1234-5678|\n"
                                                             "+--+------------+\n"
                                                             "|x |           -|\n"
                                                             "+--+------------+\n"));
    }

    // The last two rows give the checked state of a first start: a value that is no number counts
    // as if the key were absent.
    void japaneseNumbersKeyIsReadAndWritten_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("on");
        QTest::newRow("1") << QByteArray("JapaneseNumbers=1") << true;
        QTest::newRow("0") << QByteArray("JapaneseNumbers=0") << false;
        QTest::newRow("2 reads as 0") << QByteArray("JapaneseNumbers=2") << false;
        QTest::newRow("text reads as missing") << QByteArray("JapaneseNumbers=yes") << true;
        QTest::newRow("missing") << QByteArray("LineType=1") << true;
    }
    void japaneseNumbersKeyIsReadAndWritten() {
        QFETCH(QByteArray, value);
        QFETCH(bool, on);
        WindowFixture fixture("[Attribute]\r\n" + value + "\r\n");
        // The path is taken now because the window is destroyed before the file is read.
        const QString ini = fixture.window->settingsPath();
        QCOMPARE(fixture.window->JapaneseNumbers1->isChecked(), on);
        QCOMPARE(fixture.window->tableForm().numbers,
                 on ? NumberRule::Japanese : NumberRule::Plain);
        // Toggling makes the value to be written differ from the state read, so a file left as it
        // was cannot pass by keeping its old 1 or 0.
        fixture.window->JapaneseNumbers1->trigger();
        fixture.window.reset();
        const QByteArray written = WindowFixture::readFile(ini);
        QVERIFY(
            written.contains(QStringLiteral("JapaneseNumbers=%1\r\n").arg(on ? 0 : 1).toLatin1()));
        // The old line, even one holding 2 or yes, must be replaced and not joined by a second
        // one.
        QCOMPARE(written.count("JapaneseNumbers="), 1);
    }
};

}  // namespace ruleweave::test

// Supplies the main function, which creates the application object that the windows and the
// clipboard need before it runs the tests.
QTEST_MAIN(ruleweave::test::TableFormCommandsTest)
#include "table_form_commands_test.moc"
