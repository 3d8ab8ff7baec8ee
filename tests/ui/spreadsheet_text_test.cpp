// Text as spreadsheet programs hand it over: UTF-16 exports, look-alike
// characters such as ¥ and 〜, and ranges pasted as TAB-separated text.
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QtTest>

#include "core/cp932.h"
#include "platform/memo.h"
#include "platform/status_bar.h"
#include "tests/support/spreadsheet_exports_table.h"
#include "tests/support/window_fixture.h"

namespace ruleweave::test {

namespace {

// Reads the status bar's first panel, where the tests below expect the name of the format used by
// the last conversion, for example "TAB".
QString panel0(const TF_Main& window) {
    return window.StatusBar1->panelText(0);
}

// The selection has to come before the copy. The copied text replaces whatever input a test had
// put on the clipboard.
QString selectAllAndCopy(TF_Main& window) {
    window.N10->trigger();
    window.N8->trigger();
    return QGuiApplication::clipboard()->text();
}

}  // namespace

class SpreadsheetTextTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test and every data row, so text left by an earlier run can't pass for the
    // result of the current one.
    void init() { QGuiApplication::clipboard()->clear(); }

    // The UTF-16 exports give the table of the UTF-8 one, by their mark or
    // by their zero bytes, and by the 文字コード item.
    void utf16ExportsOpenAsTheUtf8Export_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("sameAs");
        QTest::newRow("LE with mark") << "自動判別"
                                      << "utf16le_bom.csv"
                                      << "utf8.csv";
        QTest::newRow("BE with mark") << "自動判別"
                                      << "utf16be_bom.csv"
                                      << "utf8.csv";
        // The ASCII table is used because each ASCII character has a zero byte in UTF-16: "A" is
        // 41 00 in little-endian order and 00 41 in big-endian order. With no mark, the position
        // of the zeros gives the byte order.
        QTest::newRow("LE without mark") << "自動判別"
                                         << "utf16le_ascii.csv"
                                         << "ascii.csv";
        QTest::newRow("BE without mark") << "自動判別"
                                         << "utf16be_ascii.csv"
                                         << "ascii.csv";
        // Choosing UTF-16 does not state a byte order. The file is big-endian without a mark, so
        // the order must still be found from the bytes.
        QTest::newRow("UTF-16 chosen") << "UTF-16"
                                       << "utf16be_ascii.csv"
                                       << "ascii.csv";
    }
    void utf16ExportsOpenAsTheUtf8Export() {
        QFETCH(QString, item);
        QFETCH(QString, file);
        QFETCH(QString, sameAs);
        WindowFixture fixture;
        TF_Main& window = *fixture.window;
        // The expected table comes from the program itself, by opening the UTF-8 file before the
        // encoding item is changed.
        fixture.open(fixture.writeFile("expected.csv", WindowFixture::testData(sameAs)));
        const QString expected = window.Memo1->toPlainText();
        // Guards the comparison below: if the first open gave no table, two empty texts would
        // compare as equal.
        QVERIFY(expected.startsWith(QStringLiteral("┏━")));

        // Without this, a second open that did nothing would leave the first table in place and
        // pass.
        window.Memo1->clear();
        fixture.chooseEncoding(item);
        // Relies on UTF-16 being the last entry of the menu. The comparison works both ways: the
        // entry must be checked in the "UTF-16" row and unchecked in the automatic rows.
        QVERIFY(window.Encoding1->actions().last()->isChecked() == (item == "UTF-16"));
        fixture.open(fixture.writeFile("export.csv", WindowFixture::testData(file)));
        QCOMPARE(window.Memo1->toPlainText(), expected);
        QVERIFY(fixture.messages.isEmpty());
    }

    void theUtf16ItemIsSaved() {
        WindowFixture fixture("[Attribute]\r\nEncoding=3\r\n");
        // The path is taken now because the window that supplies it is destroyed before the file
        // is read.
        const QString ini = fixture.window->settingsPath();
        QVERIFY(fixture.window->Utf161->isChecked());
        QCOMPARE(fixture.window->inputEncoding(), InputEncoding::Utf16);
        fixture.window.reset();
        QVERIFY(WindowFixture::readFile(ini).contains("\r\nEncoding=3\r\n"));
    }

    // The text area and its copy give back the form the input held; with
    // both forms in the input, the standard decoding stays. Save writes the
    // same Shift_JIS bytes either way.
    void lookAlikesComeBackThroughTheTextAreaAndCopy_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("shown");
        QTest::newRow("yen sign") << "¥500,9:00"
                                  << "¥500,9:00";
        QTest::newRow("backslash") << "\\500,9:00"
                                   << "\\500,9:00";
        // Both ¥ and the backslash occur, so there is no single form to restore and both cells
        // show a backslash. The "\\n" here is a backslash and the letter n, not a line break.
        QTest::newRow("both") << "¥500,\\n"
                              << "\\500,\\n";
        QTest::newRow("wave dash") << "9:00〜17:00,x"
                                   << "9:00〜17:00,x";
        QTest::newRow("full-width tilde") << "9:00～17:00,x"
                                          << "9:00～17:00,x";
        QTest::newRow("wave dash and tilde") << "〜,～"
                                             << "～,～";
        // This row and the next cover characters that the standard decoding of code page 932 turns
        // into others: U+2212 into U+FF0D, U+2014 into U+2015 and £ into its full-width form.
        QTest::newRow("minus sign") << "−5,x"
                                    << "−5,x";
        QTest::newRow("em dash and pound") << "—,£1"
                                           << "—,£1";
    }
    void lookAlikesComeBackThroughTheTextAreaAndCopy() {
        QFETCH(QString, input);
        QFETCH(QString, shown);
        WindowFixture fixture;
        TF_Main& window = *fixture.window;
        // Line type 4 draws borders with +, - and |, so the checks below can look for a cell right
        // after an ASCII bar.
        window.Conversion.LineType = 4;
        WindowFixture::putOnClipboard(input.toUtf8() + '\n');
        window.N13Click();
        QVERIFY(fixture.messages.isEmpty());
        const QStringList cells = shown.split(QLatin1Char(','));
        const QString row = window.Memo1->toPlainText().split(QLatin1Char('\n')).value(1);
        QVERIFY2(row.startsWith(QLatin1Char('|') + cells[0]), qPrintable(row));
        // No closing bar is looked for, so padding after the cell does not matter.
        QVERIFY2(row.contains(QLatin1Char('|') + cells[1]), qPrintable(row));

        const QString table = window.Memo1->toPlainText();
        QCOMPARE(selectAllAndCopy(window), table);

        // Save: the bytes of code page 932, whichever form was shown.
        const QString saved = fixture.path("table.txt");
        fixture.save(saved);
        const QByteArray bytes = WindowFixture::readFile(saved);
        // The shown cell is encoded with the program's own converter. For "～,～" the bytes looked
        // for are 7C 81 60, the bar followed by the double-byte tilde.
        QVERIFY(bytes.contains(QByteArray::fromStdString(
            utf8ToCp932(QString(QLatin1Char('|') + cells[1]).toStdString()).bytes)));
        // Covers the first cell too. No input has a question mark, and 3F is never the second byte
        // of a Shift_JIS character, so a match could only be a character that was lost.
        QVERIFY(!bytes.contains('?'));
    }

    // Shift_JIS input holds no form to go by: the standard decoding.
    void shiftJisInputShowsTheStandardForms() {
        WindowFixture fixture;
        TF_Main& window = *fixture.window;
        window.Conversion.LineType = 4;
        // 81 60 is the Shift_JIS code of the wave dash. A lone 81 is not valid UTF-8, so this text
        // can't be read as UTF-8. It is shown as ～, and the byte 5C as a backslash.
        WindowFixture::putOnClipboard("\\500,9:00\x81\x60\n");
        window.N13Click();
        QVERIFY(window.Memo1->toPlainText().contains(QStringLiteral("|\\500|9:00～|")));
    }

    // With 形式を自動判別 on, a range pasted from a spreadsheet converts cell
    // for cell; with it off, the checked format reads every text.
    void theFormatIsRecognisedOnlyWhenAsked_data() {
        QTest::addColumn<bool>("autoFormat");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("panel");
        const QByteArray tab = "A-001\tPen\t200\nA-002\tInk\t85\n";
        const QString tabTable = QStringLiteral(
            "+-----+---+---+\n|A-001|Pen|200|\n+-----+---+---+\n|A-002|Ink| "
            "85|\n+-----+---+---+\n");
        // Read as CSV, a line without commas is one cell and its TABs are dropped:
        // "A-001\tPen\t200" becomes the 11 columns of "A-001Pen200", and the 10 of "A-002Ink85"
        // are padded to match.
        const QString tabAsCsv = QStringLiteral(
            "+-----------+\n|A-001Pen200|\n+-----------+\n|A-002Ink85 |\n+-----------+\n");
        const QByteArray csv = "a,b\n1,2\n";
        const QString csvTable = QStringLiteral("+-+-+\n|a|b|\n+-+-+\n|1|2|\n+-+-+\n");
        // A comma beside a TAB makes the text CSV even when recognition is on, giving the cells
        // "ab" and "c".
        const QByteArray both = "a\tb,c\n";
        const QString bothAsCsv = QStringLiteral("+--+-+\n|ab|c|\n+--+-+\n");
        QTest::newRow("on, TAB text") << true << tab << tabTable << "TAB";
        QTest::newRow("on, CSV text") << true << csv << csvTable << "CSV";
        QTest::newRow("on, TAB and comma") << true << both << bothAsCsv << "CSV";
        QTest::newRow("off, TAB text") << false << tab << tabAsCsv << "CSV";
        QTest::newRow("off, CSV text") << false << csv << csvTable << "CSV";
    }
    void theFormatIsRecognisedOnlyWhenAsked() {
        QFETCH(bool, autoFormat);
        QFETCH(QByteArray, text);
        QFETCH(QString, table);
        QFETCH(QString, panel);
        WindowFixture fixture("[Attribute]\r\nAutoFormat=" + QByteArray(autoFormat ? "1" : "0") +
                              "\r\n");
        TF_Main& window = *fixture.window;
        window.Conversion.LineType = 4;
        // Confirms that the setting was read from the file, so a wrong table below points to the
        // conversion.
        QCOMPARE(window.AutoFormat1->isChecked(), autoFormat);
        WindowFixture::putOnClipboard(text);
        window.N13Click();
        QCOMPARE(window.Memo1->toPlainText(), table);
        QCOMPARE(panel0(window), panel);
        // The checked format itself does not change.
        QVERIFY(window.CSV1->isChecked());
    }

    // Panel 0 names the format the last conversion used: TAB after a TAB
    // text, CSV引用符 after a quoted CSV text.
    void panel0FollowsEachConversion() {
        WindowFixture fixture("[Attribute]\r\nAutoFormat=1\r\n");
        TF_Main& window = *fixture.window;
        // The quoted format stays chosen through the TAB conversion. The second text must then be
        // read with it, which shows that TAB did not stick.
        window.Quoted1->trigger();
        WindowFixture::putOnClipboard("a\tb\n");
        window.N13Click();
        QCOMPARE(panel0(window), QStringLiteral("TAB"));
        WindowFixture::putOnClipboard("\"a,b\",c\n");
        window.N13Click();
        QCOMPARE(panel0(window), QStringLiteral("CSV引用符"));
    }

    // A range copied from a spreadsheet and pasted with Ctrl+I on a first
    // start converts cell for cell, numbers grouped as the sheet shows them.
    void aRangeConvertsCellForCellOnAFirstStart_data() {
        QTest::addColumn<QByteArray>("range");
        QTest::addColumn<QString>("table");
        QTest::newRow("numbers in the first row")
            << QByteArray("りんご\t1,200\t150\r\nﾐｶﾝ\t80\t2,000\r\n")
            << QStringLiteral(
                   "┏━━━┳━━━┳━━━┓\n"
                   "┃りんご┃ 1,200┃   150┃\n"
                   "┣━━━╋━━━╋━━━┫\n"
                   "┃ﾐｶﾝ   ┃    80┃ 2,000┃\n"
                   "┗━━━┻━━━┻━━━┛\n");
        QTest::newRow("a header row") << QByteArray("品名\t単価\r\nりんご\t1,200\r\n")
                                      << QStringLiteral(
                                             "┏━━━┳━━━┓\n"
                                             "┃品名  ┃単価  ┃\n"
                                             "┣━━━╋━━━┫\n"
                                             "┃りんご┃ 1,200┃\n"
                                             "┗━━━┻━━━┛\n");
        // The comma in the heading splits nothing: every record has three
        // cells between TABs.
        QTest::newRow("a comma in the heading")
            << QByteArray("品名\t単価(円, 税込)\t数量\r\nペン\t1,200\t3\r\n")
            << QStringLiteral(
                   "┏━━┳━━━━━━━┳━━┓\n"
                   "┃品名┃単価(円, 税込)┃数量┃\n"
                   "┣━━╋━━━━━━━╋━━┫\n"
                   "┃ペン┃         1,200┃   3┃\n"
                   "┗━━┻━━━━━━━┻━━┛\n");
    }
    void aRangeConvertsCellForCellOnAFirstStart() {
        QFETCH(QByteArray, range);
        QFETCH(QString, table);
        WindowFixture fixture;
        TF_Main& window = *fixture.window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QVERIFY(window.AutoFormat1->isChecked());
        WindowFixture::putOnClipboard(range);
        QTest::keyClick(&window, Qt::Key_I, Qt::ControlModifier);
        QVERIFY(fixture.messages.isEmpty());
        QCOMPARE(window.Memo1->toPlainText(), table);
        QCOMPARE(panel0(window), QStringLiteral("TAB"));
    }

    // A sheet's CSV export, from two writers, opens cell for cell on a first
    // start; panel 0 says quotes were read.
    void quotedExportsOpenCellForCellOnAFirstStart() {
        for (const char* name : kSpreadsheetExports) {
            WindowFixture fixture;
            TF_Main& window = *fixture.window;
            window.Conversion.LineType = 4;
            QVERIFY(!window.Quoted1->isChecked());
            fixture.open(fixture.writeFile(name, WindowFixture::testData(name)));
            QVERIFY(fixture.messages.isEmpty());
            QCOMPARE(window.Memo1->toPlainText(), QString::fromUtf8(kSpreadsheetExportsTable));
            QCOMPARE(panel0(window), QStringLiteral("CSV引用符"));
        }
    }

    void theKeyIsReadAndWritten_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("on");
        QTest::newRow("1") << QByteArray("AutoFormat=1") << true;
        QTest::newRow("0") << QByteArray("AutoFormat=0") << false;
        // Only 1 turns the setting on. Another number counts as off, not as "non-zero", and does
        // not fall back to the default, which is on.
        QTest::newRow("2 reads as 0") << QByteArray("AutoFormat=2") << false;
        // As every number of the file: what is not one gives the default.
        QTest::newRow("text reads as missing") << QByteArray("AutoFormat=yes") << true;
        // A first start, or a file from before the key.
        QTest::newRow("missing") << QByteArray("LineType=1") << true;
    }
    void theKeyIsReadAndWritten() {
        QFETCH(QByteArray, value);
        QFETCH(bool, on);
        WindowFixture fixture("[Attribute]\r\n" + value + "\r\n");
        const QString ini = fixture.window->settingsPath();
        QCOMPARE(fixture.window->AutoFormat1->isChecked(), on);
        // Flips the setting so that the file must change: "AutoFormat=2" is read as off, so 1 is
        // expected afterwards, while "AutoFormat=yes" is read as on and gives 0.
        fixture.window->AutoFormat1->trigger();
        fixture.window.reset();
        const QByteArray written = WindowFixture::readFile(ini);
        QVERIFY(written.contains(QStringLiteral("AutoFormat=%1\r\n").arg(on ? 0 : 1).toLatin1()));
        // The old entry must be replaced, not joined by a second one, and a missing key must be
        // added once.
        QCOMPARE(written.count("AutoFormat="), 1);
    }
};

}  // namespace ruleweave::test

QTEST_MAIN(ruleweave::test::SpreadsheetTextTest)
#include "spreadsheet_text_test.moc"
