// 設定 > 右端で折り返す: a table wider than the text area wraps onto further
// screen rows, or stays whole and scrolls sideways; the choice is kept.
#include <QAction>
#include <QMenu>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest>

#include "platform/memo.h"
#include "tests/support/window_fixture.h"

namespace ruleweave::test {

namespace {

// One record of 40 fields: some 300 half-widths, wider than the window.
QByteArray wideRecord() {
    // The fields run from 品目0 to 品目39. With a kanji counted as two half-widths they take 10 x 5 +
    // 30 x 6 = 230, before anything that separates them.
    QByteArrayList fields;
    for (int i = 0; i < 40; ++i) {
        fields.append("品目" + QByteArray::number(i));
    }
    return fields.join(',') + '\n';
}

// A block is one line of the text, and its layout counts the screen rows it was broken into. The
// count is 0 until the block has been laid out, so callers wait for the value they expect instead
// of reading it once.
int screenRowsOfFirstLine(const Memo* memo) {
    return memo->document()->firstBlock().layout()->lineCount();
}

void showWithWideTable(WindowFixture& fixture) {
    TF_Main& window = *fixture.window;
    window.show();
    // Wrapping depends on the width of the text area, so the window has to be on screen before the
    // table is put in.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    WindowFixture::putOnClipboard(wideRecord());
    window.N13Click();
    QVERIFY(fixture.messages.isEmpty());
}

}  // namespace

class WordWrapTest : public QObject {
    Q_OBJECT

private slots:
    void theItemFollowsTheFontItemChecked() {
        WindowFixture fixture;
        TF_Main& window = *fixture.window;
        const QList<QAction*> items = window.S1->actions();
        // The two items must be neighbours. If F1 were not in the menu, indexOf would give -1 and
        // the check would ask for position 0.
        QCOMPARE(items.indexOf(window.WordWrap1), items.indexOf(window.F1) + 1);
        QCOMPARE(window.WordWrap1->text(), QStringLiteral("右端で折り返す(&W)"));
        QVERIFY(window.WordWrap1->isCheckable());
        QVERIFY(window.WordWrap1->isChecked());
        QVERIFY(window.Memo1->wordWrap());
    }

    // Wrapped: the line takes several screen rows and nothing scrolls
    // sideways. Unwrapped: one row, and the scroll bar reaches the line's end.
    void aWideTableWrapsOrScrolls() {
        WindowFixture fixture;
        showWithWideTable(fixture);
        TF_Main& window = *fixture.window;
        Memo* memo = window.Memo1;
        // Kept to show later that switching only changes the layout: the wrapped rows must not add
        // line breaks to the text.
        const QString table = memo->toPlainText();
        QScrollBar* bar = memo->horizontalScrollBar();
        QTRY_VERIFY(screenRowsOfFirstLine(memo) > 1);
        QCOMPARE(bar->maximum(), 0);

        // trigger() flips a checkable item just as a click does, so the checked state and the text
        // area change together.
        window.WordWrap1->trigger();
        QVERIFY(!window.WordWrap1->isChecked());
        QTRY_COMPARE(screenRowsOfFirstLine(memo), 1);
        const int lineWidth = memo->fontMetrics().horizontalAdvance(table.section('\n', 0, 0));
        // Guards the test itself: if the line fitted the text area, one screen row and no
        // scrolling would prove nothing.
        QVERIFY(lineWidth > memo->viewport()->width());
        // The scroll range plus the visible width must cover the line. A line of 1500 pixels in a
        // view of 600 needs a maximum of at least 900.
        QVERIFY2(bar->maximum() + memo->viewport()->width() >= lineWidth,
                 qPrintable(QStringLiteral("%1 + %2 < %3")
                                .arg(bar->maximum())
                                .arg(memo->viewport()->width())
                                .arg(lineWidth)));
        bar->setValue(bar->maximum());
        QCOMPARE(bar->value(), bar->maximum());
        QCOMPARE(memo->toPlainText(), table);

        window.WordWrap1->trigger();
        QVERIFY(window.WordWrap1->isChecked());
        QTRY_VERIFY(screenRowsOfFirstLine(memo) > 1);
        QCOMPARE(bar->maximum(), 0);
        QCOMPARE(memo->toPlainText(), table);
    }

    // "WordWrap": 0 unchecked; missing or any other value checked. The end
    // writes the item's state.
    void theKeyIsReadAndWritten_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("on");
        // This row still has the section and another key, so only WordWrap itself is absent.
        QTest::newRow("missing") << QByteArray("LineType=1") << true;
        QTest::newRow("1") << QByteArray("WordWrap=1") << true;
        QTest::newRow("0") << QByteArray("WordWrap=0") << false;
        QTest::newRow("2") << QByteArray("WordWrap=2") << true;
        QTest::newRow("text") << QByteArray("WordWrap=off") << true;
    }
    void theKeyIsReadAndWritten() {
        QFETCH(QByteArray, line);
        QFETCH(bool, on);
        WindowFixture fixture("[Attribute]\r\n" + line + "\r\n");
        // Asked for now because the window is gone by the time the file is read.
        const QString ini = fixture.window->settingsPath();
        QCOMPARE(fixture.window->WordWrap1->isChecked(), on);
        QCOMPARE(fixture.window->Memo1->wordWrap(), on);
        // Flipping the item makes the written value differ from the state that was read, so a file
        // left untouched cannot pass. The row with 2 starts checked and must end as WordWrap=0.
        fixture.window->WordWrap1->trigger();
        fixture.window.reset();
        const QByteArray written = WindowFixture::readFile(ini);
        // The line breaks on both sides make this match a whole line, so WordWrap=10 would not
        // pass for WordWrap=1.
        QVERIFY2(written.contains(on ? "\r\nWordWrap=0\r\n" : "\r\nWordWrap=1\r\n"),
                 written.constData());
        // The old entry has to be replaced, not joined by a second one.
        QCOMPARE(written.count("WordWrap="), 1);
    }

    // Unchecked in one run, the next run shows a wide table unwrapped.
    void theChoiceSurvivesARestart() {
        // Declared outside the block so that the bytes outlive the first fixture, which is gone
        // before the second run starts.
        QByteArray written;
        {
            WindowFixture first;
            first.window->WordWrap1->trigger();
            const QString ini = first.window->settingsPath();
            first.window.reset();
            written = WindowFixture::readFile(ini);
        }
        WindowFixture fixture(written);
        QVERIFY(!fixture.window->WordWrap1->isChecked());
        showWithWideTable(fixture);
        Memo* memo = fixture.window->Memo1;
        // Wait for the sideways range first: once it is above 0 the line has been laid out, and
        // its rows can be compared without waiting.
        QTRY_VERIFY(memo->horizontalScrollBar()->maximum() > 0);
        QCOMPARE(screenRowsOfFirstLine(memo), 1);
    }
};

}  // namespace ruleweave::test

QTEST_MAIN(ruleweave::test::WordWrapTest)
#include "word_wrap_test.moc"
