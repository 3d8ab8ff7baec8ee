/*
 * Drives a real main window through its quoted-CSV option and checks what the user sees: the menu,
 * status panel 0, the text area, the saved file, the clipboard and the settings file. Each test
 * builds its own WindowFixture, so a choice made in one does not carry over to the next. The
 * option and the line type are set before a file is opened, because the table is drawn at that
 * moment from the settings then in force.
 */
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QtTest>

#include "core/cp932.h"
#include "platform/memo.h"
#include "platform/status_bar.h"
#include "tests/support/quoted_export_table.h"
#include "tests/support/window_fixture.h"

namespace ruleweave::test {

namespace {

const QString kQuotedTable = QString::fromUtf8(test::kQuotedExportTable);

QString panel0(const TF_Main& window) {
    return window.StatusBar1->panelText(0);
}

}  // namespace

class QuotedCsvTest : public QObject {
    Q_OBJECT

private slots:
    // Entries are compared by position, so an item added to N15 or moved within it fails here even
    // if it works.
    void theItemFollowsTheFormatsAfterASeparator() {
        WindowFixture fixture;
        const QList<QAction*> items = fixture.window->N15->actions();
        QCOMPARE(items.size(), 5);
        QCOMPARE(items[0], fixture.window->CSV1);
        QCOMPARE(items[1], fixture.window->Tab1);
        QVERIFY(items[2]->isSeparator());
        QCOMPARE(items[3], fixture.window->Quoted1);
        QCOMPARE(items[3]->text(), QStringLiteral("引用符を解釈する(&Q)"));
        QVERIFY(items[3]->isCheckable());
        QVERIFY(!items[3]->isChecked());
        QCOMPARE(items[4], fixture.window->AutoFormat1);
        QCOMPARE(items[4]->text(), QStringLiteral("形式を自動判別(&A)"));
        QVERIFY(items[4]->isCheckable());
        // Checked on a first start.
        QVERIFY(items[4]->isChecked());
    }

    // Panel 0 tells plain from quoted CSV; TAB stays TAB, whatever the item says.
    void panel0FollowsTheFormatAndTheItem() {
        WindowFixture fixture;
        TF_Main& window = *fixture.window;
        QCOMPARE(panel0(window), QStringLiteral("CSV"));
        window.Quoted1->trigger();
        QVERIFY(window.Quoted1->isChecked());
        QCOMPARE(panel0(window), QStringLiteral("CSV引用符"));
        window.Tab1->trigger();
        QCOMPARE(panel0(window), QStringLiteral("TAB"));
        // The check mark outlasts the switch to TAB, which is why going back to CSV below gives
        // the quoted form again without another click.
        QVERIFY(window.Quoted1->isChecked());
        window.CSV1->trigger();
        QCOMPARE(panel0(window), QStringLiteral("CSV引用符"));
        window.Quoted1->trigger();
        QVERIFY(!window.Quoted1->isChecked());
        QCOMPARE(panel0(window), QStringLiteral("CSV"));
    }

    // Tall records reach the text area line by line; Save and the edit
    // commands see ordinary lines.
    void openConvertsASpreadsheetExport() {
        WindowFixture fixture;
        TF_Main& window = *fixture.window;
        // Line type 4 draws with plain +, - and |, and must be set before the file is opened.
        window.Conversion.LineType = 4;
        window.Quoted1->trigger();
        fixture.open(
            fixture.writeFile("export.csv", WindowFixture::testData("spreadsheet_export.csv")));

        QVERIFY(fixture.messages.isEmpty());
        QCOMPARE(window.Memo1->toPlainText(), kQuotedTable);

        const QString saved = fixture.path("table.txt");
        fixture.save(saved);
        QByteArray expected =
            QByteArray::fromStdString(utf8ToCp932(kQuotedTable.toStdString()).bytes);
        // Done after the conversion to CP932, which is safe because the second byte of a two-byte
        // character there is never a line feed.
        expected.replace("\n", "\r\n");
        QCOMPARE(WindowFixture::readFile(saved), expected);

        // The order matters: N10 selects the text that N8 then copies and N9 removes.
        window.N10->trigger();
        window.N8->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), kQuotedTable);
        window.N9->trigger();
        QVERIFY(window.Memo1->toPlainText().isEmpty());
        QCOMPARE(window.windowTitle(), QStringLiteral("ruleweave"));
        QVERIFY(!window.N3->isEnabled());
    }

    // Unchecked, or with TAB in force, the quotes are left alone where the
    // format is not recognised from the text.
    void theItemIsReadOnlyForCsv() {
        WindowFixture fixture;
        TF_Main& window = *fixture.window;
        window.Conversion.LineType = 4;
        // Checked on a first start, so this trigger turns it off; left on, the format could be
        // taken from the text instead of from the items.
        window.AutoFormat1->trigger();
        QVERIFY(!window.AutoFormat1->isChecked());
        const QString file = fixture.writeFile("quoted.csv", "\"a,b\",c\n");
        fixture.open(file);
        window.Quoted1->trigger();
        fixture.open(file);
        window.Tab1->trigger();
        fixture.open(file);
        // Each open adds its table below the earlier ones, which stay as drawn. Plain CSV splits
        // at both commas into "a, b" and c, with widths 2, 2 and 1; quoted CSV gives a,b and c;
        // under TAB the line holds no tab, so it is one cell 7 wide.
        QCOMPARE(window.Memo1->toPlainText(),
                 QStringLiteral("+--+--+-+\n|\"a|b\"|c|\n+--+--+-+\n"
                                "+---+-+\n|a,b|c|\n+---+-+\n"
                                "+-------+\n|\"a,b\",c|\n+-------+\n"));
    }

    // Only the value 1 checks the item; other numbers, text and an empty value leave it unchecked.
    void theKeyIsReadAndWritten_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("quoted");
        QTest::newRow("1") << "1" << true;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("2 reads as 0") << "2" << false;
        QTest::newRow("-1 reads as 0") << "-1" << false;
        QTest::newRow("text reads as 0") << "yes" << false;
        QTest::newRow("empty reads as 0") << "" << false;
    }
    void theKeyIsReadAndWritten() {
        QFETCH(QString, value);
        QFETCH(bool, quoted);
        WindowFixture fixture("[Attribute]\r\nDataForm=1\r\nQuotedCsv=" + value.toLatin1() +
                              "\r\n");
        // Taken now, as the window is gone by the time the file is read.
        const QString ini = fixture.window->settingsPath();
        QCOMPARE(fixture.window->Quoted1->isChecked(), quoted);
        QCOMPARE(panel0(*fixture.window), quoted ? QStringLiteral("CSV引用符") : "CSV");

        // Flipping the item first means the value written must differ from the one read: 1 becomes
        // 0, while 2 or yes, read as 0, becomes 1. Destroying the window writes the settings.
        fixture.window->Quoted1->trigger();
        fixture.window.reset();
        // Where the key goes in a new file: the first-start test of the settings.
        QVERIFY(WindowFixture::readFile(ini).contains(
            QStringLiteral("\r\nQuotedCsv=%1\r\n").arg(quoted ? 0 : 1).toLatin1()));
    }
};

}  // namespace ruleweave::test

QTEST_MAIN(ruleweave::test::QuotedCsvTest)
#include "quoted_csv_test.moc"
