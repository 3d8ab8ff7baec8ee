// The HTML a copy of a table offers, drawn by a real browser engine, as an
// HTML mail or a word processor draws it: in each line type, with kanji,
// kana, half-width katakana and ASCII, every line is as wide as every other.
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QSignalSpy>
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

// Converts the clipboard's table in `lineType` and copies the whole text area.
const QMimeData* copiedTable(WindowFixture& fixture, int lineType) {
    TF_Main& window = *fixture.window;
    window.Conversion.LineType = lineType;
    WindowFixture::putOnClipboard(kSource);
    window.N13Click();
    window.N10->trigger();
    window.N8->trigger();
    return QGuiApplication::clipboard()->mimeData();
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
        const QMimeData* copied = copiedTable(fixture, lineType);
        QVERIFY(fixture.messages.isEmpty());
        const QString text = copied->text();
        QCOMPARE(text.count(QLatin1Char('\n')), 7);

        QWebEngineView view;
        view.resize(1000, 400);
        view.show();
        QSignalSpy loaded(&view, &QWebEngineView::loadFinished);
        view.setHtml(copied->html());
        QVERIFY(loaded.wait(kLoadTimeout));
        QVERIFY(loaded.first().first().toBool());

        QVariantMap measured;
        bool done = false;
        view.page()->runJavaScript(kMeasure, [&](const QVariant& result) {
            measured = result.toMap();
            done = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(done, kLoadTimeout);

        // The browser reads the same text back from the HTML.
        QCOMPARE(measured.value("nodes").toInt(), 1);
        QCOMPARE(measured.value("text").toString(), text);
        QList<double> widths;
        for (const QVariant& width : measured.value("widths").toList()) {
            widths.append(width.toDouble());
        }
        QCOMPARE(widths.size(), 7);
        const auto [narrowest, widest] = std::minmax_element(widths.begin(), widths.end());
        QStringList shown;
        for (const double width : widths) {
            shown.append(QString::number(width));
        }
        qInfo("line type %d: line widths %s px", lineType, qPrintable(shown.join(' ')));
        QVERIFY(*narrowest > 100);
        QVERIFY2(*widest - *narrowest <= 1.0, qPrintable(shown.join(' ')));
    }
};

}  // namespace ruleweave::test

QTEST_MAIN(ruleweave::test::CopiedTableRenderingTest)
#include "copied_table_rendering_test.moc"
