// What a selection of the text area offers when it leaves by copy, cut or a
// drag: the plain text, and the same text as HTML that keeps a table's shape
// where rich text is taken first (an HTML mail, a word processor).
#include <QAction>
#include <QClipboard>
#include <QDrag>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QStyleHints>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QtTest>

#include <memory>

#include "platform/memo.h"
#include "tests/support/window_fixture.h"

namespace ruleweave::test {

namespace {

// Characters HTML gives a meaning to, kanji, kana and half-width katakana.
const QByteArray kSource = "品名,数量\n<b>&amp;</b>,\"x\"\nﾐｶﾝ,3\n";

const QStringList kFallbackFaces = {
    QStringLiteral("ＭＳ ゴシック"), QStringLiteral("MS Gothic"), QStringLiteral("IPAGothic"),
    QStringLiteral("Noto Sans Mono CJK JP"), QStringLiteral("monospace")};

enum class Way { CopyItem, CopyKey, CutItem, CutKey, ContextCopy, ContextCut, Drag };

struct Offered {
    QStringList formats;
    QString text;
    QString html;
};

Offered offeredBy(const QMimeData* data) {
    if (data == nullptr) {
        return {};
    }
    return {data->formats(), data->text(), data->html()};
}

// From the end of the first line to the end of the text: a selection that
// starts with a line break, which HTML drops right after <pre> unless kept.
void selectAfterTheFirstLine(Memo* memo) {
    QTextCursor cursor(memo->document());
    cursor.setPosition(memo->document()->firstBlock().length() - 1);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    memo->setTextCursor(cursor);
}

void triggerContextItem(Memo* memo, const QString& name) {
    const std::unique_ptr<QMenu> menu(memo->createStandardContextMenu());
    QAction* item = menu->findChild<QAction*>(name);
    QVERIFY2(item != nullptr, qPrintable(name));
    item->trigger();
}

// Presses on the selection and moves beyond the drag distance, as a user
// starting a drag does. The offscreen platform ends the drag at once, but
// the drag object lives until the events are next handled.
Offered dragSelection(Memo* memo) {
    const QRect start = memo->cursorRect(QTextCursor(memo->document()->lastBlock().previous()));
    const QPoint pressed = start.center() + QPoint(4, 0);
    QTest::mousePress(memo->viewport(), Qt::LeftButton, {}, pressed);
    const int distance = QGuiApplication::styleHints()->startDragDistance();
    QTest::mouseMove(memo->viewport(), pressed + QPoint(3 * distance, 0));
    Offered offered;
    const QList<QDrag*> drags = memo->findChildren<QDrag*>();
    if (!drags.isEmpty()) {
        offered = offeredBy(drags.first()->mimeData());
    }
    QTest::mouseRelease(memo->viewport(), Qt::LeftButton, {}, pressed + QPoint(3 * distance, 0));
    return offered;
}

Offered leave(TF_Main& window, Way way) {
    Memo* memo = window.Memo1;
    switch (way) {
        case Way::CopyItem:
            window.N8->trigger();
            break;
        case Way::CopyKey:
            QTest::keyClick(memo, Qt::Key_C, Qt::ControlModifier);
            break;
        case Way::CutItem:
            window.N9->trigger();
            break;
        case Way::CutKey:
            QTest::keyClick(memo, Qt::Key_X, Qt::ControlModifier);
            break;
        case Way::ContextCopy:
            triggerContextItem(memo, QStringLiteral("edit-copy"));
            break;
        case Way::ContextCut:
            triggerContextItem(memo, QStringLiteral("edit-cut"));
            break;
        case Way::Drag:
            return dragSelection(memo);
    }
    return offeredBy(QGuiApplication::clipboard()->mimeData());
}

// The text an HTML reader takes from `html`. Qt's reader drops the line
// break right before </pre>, where a browser keeps it (the rendering test
// reads the text back in one): it is put back here.
QString readBack(const QString& html) {
    QTextDocument parsed;
    parsed.setHtml(html);
    const bool endsWithBreak = html.endsWith(QStringLiteral("\n</pre></body></html>"));
    return parsed.toPlainText() + (endsWithBreak ? QStringLiteral("\n") : QString());
}

// The font of the HTML's text, as an HTML reader takes it.
QTextCharFormat textFormatOf(const QString& html) {
    QTextDocument parsed;
    parsed.setHtml(html);
    QTextCursor cursor(parsed.lastBlock());
    cursor.movePosition(QTextCursor::NextCharacter);
    return cursor.charFormat();
}

}  // namespace

}  // namespace ruleweave::test

Q_DECLARE_METATYPE(ruleweave::test::Way)

namespace ruleweave::test {

class CopyFlavoursTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        QGuiApplication::clipboard()->clear();
        m_fixture = std::make_unique<WindowFixture>();
        TF_Main& window = *m_fixture->window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.Memo1->setFocus();
        QTRY_VERIFY(window.Memo1->hasFocus());
        WindowFixture::putOnClipboard(kSource);
        window.N13Click();
        QVERIFY(m_fixture->messages.isEmpty());
    }
    void cleanup() { m_fixture.reset(); }

    void everyWayOffersThePlainTextAndItsHtml_data() {
        QTest::addColumn<Way>("way");
        QTest::addColumn<bool>("cuts");
        QTest::newRow("コピー") << Way::CopyItem << false;
        QTest::newRow("Ctrl+C") << Way::CopyKey << false;
        QTest::newRow("切り取り") << Way::CutItem << true;
        QTest::newRow("Ctrl+X") << Way::CutKey << true;
        QTest::newRow("context menu, copy") << Way::ContextCopy << false;
        QTest::newRow("context menu, cut") << Way::ContextCut << true;
        QTest::newRow("drag") << Way::Drag << false;
    }
    void everyWayOffersThePlainTextAndItsHtml() {
        QFETCH(Way, way);
        QFETCH(bool, cuts);
        TF_Main& window = *m_fixture->window;
        const QString table = window.Memo1->toPlainText();
        QVERIFY(table.contains(QStringLiteral("<b>&amp;</b>")));
        QVERIFY(table.contains(QStringLiteral("ﾐｶﾝ")));
        selectAfterTheFirstLine(window.Memo1);
        const int firstLineEnd = table.indexOf(QLatin1Char('\n'));
        const QString selected = table.mid(firstLineEnd);

        const Offered offered = leave(window, way);
        QCOMPARE(offered.formats, QStringList({"text/plain", "text/html"}));
        QCOMPARE(offered.text, selected);
        QCOMPARE(readBack(offered.html), selected);
        QCOMPARE(window.Memo1->toPlainText(), cuts ? table.left(firstLineEnd) : table);
    }

    // The text area's own face first, then monospaced CJK faces, at its size.
    void theHtmlNamesTheTextAreasFont_data() {
        QTest::addColumn<QString>("chosenFace");  // none: as designed
        QTest::addColumn<double>("points");
        QTest::addColumn<QStringList>("families");
        QTest::newRow("as designed") << QString() << 9.0 << kFallbackFaces;
        QStringList chosenFirst = kFallbackFaces;
        chosenFirst.move(3, 0);
        QTest::newRow("a fallback face chosen")
            << QStringLiteral("Noto Sans Mono CJK JP") << 10.5 << chosenFirst;
        const QString quoted = QStringLiteral("It's \"<Mono>\"");
        QTest::newRow("quotes in the name")
            << quoted << 12.0 << QStringList{quoted} + kFallbackFaces;
    }
    void theHtmlNamesTheTextAreasFont() {
        QFETCH(QString, chosenFace);
        QFETCH(double, points);
        QFETCH(QStringList, families);
        TF_Main& window = *m_fixture->window;
        if (!chosenFace.isEmpty()) {
            QFont font(chosenFace);
            font.setPointSizeF(points);
            window.Memo1->setFont(font);
        }
        selectAfterTheFirstLine(window.Memo1);
        window.N8->trigger();
        const QString html = QGuiApplication::clipboard()->mimeData()->html();
        QVERIFY2(html.contains(QStringLiteral("<pre style=\"white-space: pre; ")),
                 qPrintable(html));
        const QTextCharFormat format = textFormatOf(html);
        QCOMPARE(format.fontFamilies().toStringList(), families);
        QCOMPARE(format.fontPointSize(), points);
    }

    // Whole tables in the selection come as HTML tables with the same cells,
    // escaped, in the text area's font; the text around them preformatted;
    // a table the selection cuts into stays text.
    void wholeTablesAreHtmlTables() {
        TF_Main& window = *m_fixture->window;
        const QString heavy = window.Memo1->toPlainText();
        window.Memo1->clear();
        window.Conversion.LineType = 4;
        WindowFixture::putOnClipboard(kSource);
        window.N13Click();
        const QString ascii = window.Memo1->toPlainText();
        const QString text = QStringLiteral("前文 <i>\n") + heavy + QStringLiteral("間\n") + ascii +
                             QStringLiteral("後文");
        window.Memo1->setPlainText(text);
        const QList<QStringList> cells = {{"品名", "数量"}, {"<b>&amp;</b>", "x"}, {"ﾐｶﾝ", "3"}};

        window.N10->trigger();
        window.N8->trigger();
        const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
        QCOMPARE(copied->text(), text);
        QCOMPARE(tablesIn(copied->html()), QList<QList<QStringList>>({cells, cells}));
        QTextDocument parsed;
        parsed.setHtml(copied->html());
        QVERIFY(parsed.toPlainText().startsWith(QStringLiteral("前文 <i>\n")));
        QVERIFY(parsed.toPlainText().contains(QStringLiteral("\n間\n")));
        QVERIFY(parsed.toPlainText().endsWith(QStringLiteral("後文")));
        QTextCursor inTable(&parsed);
        inTable.setPosition(parsed.toPlainText().indexOf(QStringLiteral("品名")));
        QCOMPARE(inTable.charFormat().fontFamilies().toStringList(), kFallbackFaces);

        // From the first table's second line on: only the second is whole.
        QTextCursor cursor(window.Memo1->document()->findBlockByNumber(2));
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        window.Memo1->setTextCursor(cursor);
        window.N8->trigger();
        QCOMPARE(tablesIn(QGuiApplication::clipboard()->mimeData()->html()),
                 QList<QList<QStringList>>({cells}));
    }

private:
    // The cells of each table an HTML reader finds in `html`.
    static QList<QList<QStringList>> tablesIn(const QString& html) {
        QTextDocument parsed;
        parsed.setHtml(html);
        QList<QList<QStringList>> tables;
        for (QTextFrame* frame : parsed.rootFrame()->childFrames()) {
            const auto* table = qobject_cast<QTextTable*>(frame);
            if (table == nullptr) {
                continue;
            }
            QList<QStringList> rows;
            for (int row = 0; row < table->rows(); ++row) {
                QStringList cells;
                for (int column = 0; column < table->columns(); ++column) {
                    const QTextTableCell cell = table->cellAt(row, column);
                    QTextCursor selection = cell.firstCursorPosition();
                    selection.setPosition(cell.lastCursorPosition().position(),
                                          QTextCursor::KeepAnchor);
                    cells.append(selection.selectedText());
                }
                rows.append(cells);
            }
            tables.append(rows);
        }
        return tables;
    }

    std::unique_ptr<WindowFixture> m_fixture;
};

}  // namespace ruleweave::test

QTEST_MAIN(ruleweave::test::CopyFlavoursTest)
#include "copy_flavours_test.moc"
