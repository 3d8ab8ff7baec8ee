// The HTML a copy of a table offers, drawn by a real browser engine, as an
// HTML mail or a word processor draws it: a whole table is an HTML table
// with the same cells, its borders as the line type draws them; a selection
// holding no whole table is preformatted text in which, in each line type,
// with kanji, kana, half-width katakana and ASCII, every line is as wide as
// every other.
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextCursor>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

#include <algorithm>

#include "platform/memo.h"
#include "tests/support/window_fixture.h"
#include "web/deferred_browser.h"

namespace ruleweave::test {

namespace {

// Chromium starts slowly on a loaded machine.
constexpr int kLoadTimeout = 30000;

const QByteArray kSource =
    "品名,よみ,ｶﾅ,Qty\n"
    "東京都,とうきょう,ﾄｳｷｮｳ,12\n"
    "ABC,カタカナ,ｱ,3456\n";

// The rendered width of each line of the page's one <pre>, a Range per line,
// and the text the browser took from the HTML.
const QString kMeasure = QStringLiteral(R"(
(() => {
    const pre = document.querySelector('pre');
    const node = pre.firstChild;
    const widths = [];
    let start = 0;
    for (const line of node.data.split('\n')) {
        if (line.length > 0) {
            const range = document.createRange();
            range.setStart(node, start);
            range.setEnd(node, start + line.length);
            widths.push(range.getBoundingClientRect().width);
        }
        start += line.length + 1;
    }
    return {text: pre.textContent, nodes: pre.childNodes.length, widths: widths};
})()
)");

// Each table's cells as the browser shows them, their alignment and the
// widths of their borders.
const QString kReadTables = QStringLiteral(R"(
(() => {
    const tables = document.querySelectorAll('table');
    const rows = [];
    for (const row of tables.length > 0 ? tables[0].rows : []) {
        const cells = [];
        for (const cell of row.cells) {
            const style = getComputedStyle(cell);
            cells.push({text: cell.innerText, align: style.textAlign,
                        top: parseFloat(style.borderTopWidth),
                        bottom: parseFloat(style.borderBottomWidth),
                        left: parseFloat(style.borderLeftWidth),
                        right: parseFloat(style.borderRightWidth)});
        }
        rows.push(cells);
    }
    return {tables: tables.length, pre: document.querySelectorAll('pre').length, rows: rows};
})()
)");

// Converts the clipboard's table in `lineType` and copies the text area: all
// of it, a whole table, or all but its bottom rule, no whole table.
const QMimeData* copiedTable(WindowFixture& fixture, int lineType, bool wholeTable = true) {
    TF_Main& window = *fixture.window;
    window.Conversion.LineType = lineType;
    WindowFixture::putOnClipboard(kSource);
    window.N13Click();
    QTextCursor cursor(window.Memo1->document());
    if (wholeTable) {
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    } else {
        const QTextBlock bottom = window.Memo1->document()->lastBlock().previous();
        cursor.setPosition(bottom.position(), QTextCursor::KeepAnchor);
    }
    window.Memo1->setTextCursor(cursor);
    window.N8->trigger();
    return QGuiApplication::clipboard()->mimeData();
}

// What `script` returns for `html` drawn by the engine.
QVariantMap rendered(const QString& html, const QString& script) {
    QWebEngineView view;
    view.resize(1000, 400);
    view.show();
    QSignalSpy loaded(&view, &QWebEngineView::loadFinished);
    view.setHtml(html);
    if (!loaded.wait(kLoadTimeout) || !loaded.first().first().toBool()) {
        return {};
    }
    QVariantMap measured;
    bool done = false;
    view.page()->runJavaScript(script, [&](const QVariant& result) {
        measured = result.toMap();
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, kLoadTimeout)) {
        return {};
    }
    return measured;
}

}  // namespace

class CopiedTableRenderingTest : public QObject {
    Q_OBJECT

public:
    static void initMain() {
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        prepareWebEngine(0, nullptr);
    }

private slots:
    void everyLineIsAsWideAsEveryOther_data() {
        QTest::addColumn<int>("lineType");
        for (int type = 1; type <= 4; ++type) {
            QTest::addRow("line type %d", type) << type;
        }
    }
    void everyLineIsAsWideAsEveryOther() {
        QFETCH(int, lineType);
        WindowFixture fixture;
        const QMimeData* copied = copiedTable(fixture, lineType, false);
        QVERIFY(fixture.messages.isEmpty());
        const QString text = copied->text();
        QCOMPARE(text.count(QLatin1Char('\n')), 6);

        const QVariantMap measured = rendered(copied->html(), kMeasure);
        // The browser reads the same text back from the HTML.
        QCOMPARE(measured.value("nodes").toInt(), 1);
        QCOMPARE(measured.value("text").toString(), text);
        QList<double> widths;
        for (const QVariant& width : measured.value("widths").toList()) {
            widths.append(width.toDouble());
        }
        QCOMPARE(widths.size(), 6);
        const auto [narrowest, widest] = std::minmax_element(widths.begin(), widths.end());
        QStringList shown;
        for (const double width : widths) {
            shown.append(QString::number(width));
        }
        qInfo("line type %d: line widths %s px", lineType, qPrintable(shown.join(' ')));
        QVERIFY(*narrowest > 100);
        QVERIFY2(*widest - *narrowest <= 1.0, qPrintable(shown.join(' ')));
    }

    void aWholeTableIsAnHtmlTable_data() {
        QTest::addColumn<int>("lineType");
        QTest::addColumn<bool>("headingOnly");
        QTest::addColumn<int>("frame");
        QTest::addColumn<int>("inner");
        QTest::newRow("line type 1") << 1 << false << 2 << 2;
        QTest::newRow("line type 2") << 2 << false << 1 << 1;
        QTest::newRow("line type 3") << 3 << false << 2 << 1;
        QTest::newRow("line type 4") << 4 << false << 1 << 1;
        QTest::newRow("line type 3, rule under the heading only") << 3 << true << 2 << 1;
    }
    void aWholeTableIsAnHtmlTable() {
        QFETCH(int, lineType);
        QFETCH(bool, headingOnly);
        QFETCH(int, frame);
        QFETCH(int, inner);
        WindowFixture fixture;
        if (headingOnly) {
            fixture.window->HeaderRuleOnly1->trigger();
        }
        const QMimeData* copied = copiedTable(fixture, lineType);
        QVERIFY(fixture.messages.isEmpty());
        const QVariantMap measured = rendered(copied->html(), kReadTables);
        QCOMPARE(measured.value("tables").toInt(), 1);
        QCOMPARE(measured.value("pre").toInt(), 0);

        const QList<QStringList> cells = {{"品名", "よみ", "ｶﾅ", "Qty"},
                                          {"東京都", "とうきょう", "ﾄｳｷｮｳ", "12"},
                                          {"ABC", "カタカナ", "ｱ", "3456"}};
        const QVariantList rows = measured.value("rows").toList();
        QCOMPARE(rows.size(), cells.size());
        for (int row = 0; row < rows.size(); ++row) {
            const QVariantList shown = rows[row].toList();
            QCOMPARE(shown.size(), cells[row].size());
            for (int column = 0; column < shown.size(); ++column) {
                const QVariantMap cell = shown[column].toMap();
                QCOMPARE(cell.value("text").toString(), cells[row][column]);
                const bool number = row > 0 && column == 3;
                QCOMPARE(cell.value("align").toString(), number ? "right" : "left");
                const int ruleAbove = row == 0 ? frame : headingOnly && row == 2 ? 0 : inner;
                QCOMPARE(cell.value("top").toInt(), ruleAbove);
                QCOMPARE(cell.value("left").toInt(), column == 0 ? frame : inner);
                QCOMPARE(cell.value("right").toInt(), column == 3 ? frame : inner);
                if (row == 2) {
                    QCOMPARE(cell.value("bottom").toInt(), frame);
                }
            }
        }
    }
};

}  // namespace ruleweave::test

QTEST_MAIN(ruleweave::test::CopiedTableRenderingTest)
#include "copied_table_rendering_test.moc"
