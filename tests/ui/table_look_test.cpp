// The look of the text area: tab stops on the monospaced grid, and ruled
// lines that join from row to row.
#include <QAction>
#include <QFontMetricsF>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QtTest>

#include "core/cp932.h"
#include "platform/fonts.h"
#include "platform/memo.h"
#include "tests/support/window_fixture.h"

namespace ruleweave::test {

namespace {

QRect characterRect(const Memo& memo, int position) {
    QTextCursor cursor(memo.document());
    cursor.setPosition(position);
    return memo.cursorRect(cursor);
}

// Where the character at `position` starts, in the text area's pixels.
int xOf(const Memo& memo, int position) {
    return characterRect(memo, position).left();
}

// The drawn width of each line of the text area, each laid out on one row.
QList<qreal> lineWidths(const Memo& memo) {
    QList<qreal> widths;
    const QTextDocument* text = memo.document();
    for (QTextBlock block = text->begin(); block.isValid(); block = block.next()) {
        if (block.length() > 1) {
            // Lays the block out where it is not yet.
            text->documentLayout()->blockBoundingRect(block);
            widths.append(block.layout()->lineAt(0).naturalTextWidth());
        }
    }
    return widths;
}

int positionOf(const Memo& memo, int line, int column) {
    return memo.document()->findBlockByNumber(line).position() + column;
}

}  // namespace

class TableLookTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { registerFontSubstitutions(); }

    // A tab stops every 8 half-width characters of the text area's font,
    // whatever its size; a full-width character is two half-widths.
    void tabsStopEveryEightHalfWidths_data() {
        QTest::addColumn<int>("points");
        QTest::newRow("designed 9 points") << 0;
        QTest::newRow("12 points") << 12;
        QTest::newRow("20 points") << 20;
    }
    void tabsStopEveryEightHalfWidths() {
        QFETCH(int, points);
        WindowFixture fixture;
        Memo& memo = *fixture.window->Memo1;
        if (points > 0) {
            QFont font = memo.font();
            font.setPointSize(points);
            memo.setFont(font);
        }
        fixture.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(fixture.window.get()));
        memo.setPlainText(
            QStringLiteral("12345678901234567x\na\tb\nテスト\tb\n1234567890\tx\n\t\tx"));

        const int eighth = xOf(memo, positionOf(memo, 0, 8));
        const int sixteenth = xOf(memo, positionOf(memo, 0, 16));
        QCOMPARE(xOf(memo, positionOf(memo, 1, 2)), eighth);
        const int left = xOf(memo, 0);
        QCOMPARE(xOf(memo, positionOf(memo, 2, 3)), left + 6 * (eighth - left) / 8);
        QCOMPARE(xOf(memo, positionOf(memo, 2, 4)), eighth);
        QCOMPARE(xOf(memo, positionOf(memo, 3, 11)), sixteenth);
        QCOMPARE(xOf(memo, positionOf(memo, 4, 2)), sixteenth);
    }

    // Every line of a table holding the characters fonts draw at another
    // width than their bytes (¥ − ～ ① ﾃｽﾄ, Greek) is drawn exactly as wide
    // as its bytes, in each line type: in the font the program starts with
    // and in the two most common Japanese monospaced fonts, each of which
    // gets some of them wrong, chosen with the table shown.
    void everyLineOfATableIsEquallyWide_data() {
        QTest::addColumn<QString>("face");
        QTest::addColumn<int>("lineType");
        for (const QString& face : {QStringLiteral("ＭＳ ゴシック"), QStringLiteral("IPAGothic"),
                                    QStringLiteral("Noto Sans Mono CJK JP")}) {
            for (const int lineType : {1, 2, 3, 4}) {
                QTest::addRow("%s, line type %d", qPrintable(face), lineType) << face << lineType;
            }
        }
    }
    void everyLineOfATableIsEquallyWide() {
        QFETCH(QString, face);
        QFETCH(int, lineType);
        WindowFixture fixture;
        TF_Main& window = *fixture.window;
        window.selectWordWrap(false);
        window.Conversion.LineType = lineType;
        fixture.open(fixture.writeFile(QStringLiteral("prices.csv"),
                                       "品名,価格,記号\nりんご,¥120,①\n値引き,−5,～\n"
                                       "ﾃｽﾄ,9,αβ\n合計,115,\"‖ ¢£¬—\"\n"));
        // The font changed under the table, as the font dialog changes it.
        QFont font = window.Memo1->font();
        font.setFamily(face);
        window.Memo1->setFont(font);

        const QList<qreal> widths = lineWidths(*window.Memo1);
        QCOMPARE(widths.size(), 11);
        const qreal cell = QFontMetricsF(window.Memo1->font()).horizontalAdvance(QLatin1Char('M'));
        const QStringList lines = window.Memo1->toPlainText().split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < widths.size(); ++i) {
            const auto bytes = utf8ToCp932(lines[i].toStdString()).bytes.size();
            QVERIFY2(qAbs(widths[i] - bytes * cell) < 0.02,
                     qPrintable(QStringLiteral("line %1 \"%2\": %3 px, %4 bytes of %5 px")
                                    .arg(i)
                                    .arg(lines[i])
                                    .arg(widths[i])
                                    .arg(bytes)
                                    .arg(cell)));
            QCOMPARE(bytes, utf8ToCp932(lines[0].toStdString()).bytes.size());
        }
    }

    // The vertical rules of the three box-drawing line types run unbroken
    // from the top rule to the bottom rule at the designed font: a pixel
    // column through the left frame is dark all the way.
    void verticalRulesHaveNoGaps_data() {
        QTest::addColumn<int>("lineType");
        QTest::newRow("heavy") << 1;
        QTest::newRow("light") << 2;
        QTest::newRow("heavy outer, light inner") << 3;
    }
    void verticalRulesHaveNoGaps() {
        QFETCH(int, lineType);
        WindowFixture fixture;
        TF_Main& window = *fixture.window;
        window.Conversion.LineType = lineType;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        fixture.open(fixture.writeFile(QStringLiteral("t.csv"), "a,b\n12,xyz\n1,2\n"));
        const Memo& memo = *window.Memo1;
        const int lines = memo.document()->blockCount() - 1;
        QCOMPARE(lines, 7);
        const QImage shot = memo.viewport()->grab().toImage();

        // The stroke's column: the darkest in the left frame's cell on a data row.
        const int middle = characterRect(memo, positionOf(memo, 1, 0)).center().y();
        const int cellEnd = xOf(memo, positionOf(memo, 1, 1));
        int stroke = xOf(memo, positionOf(memo, 1, 0));
        for (int x = stroke; x < cellEnd; ++x) {
            if (qGray(shot.pixel(x, middle)) < qGray(shot.pixel(stroke, middle))) {
                stroke = x;
            }
        }
        // A gap: a pixel nearer the background than the stroke on a data row,
        // from just below the top rule to just above the bottom rule.
        const int limit = (qGray(shot.pixel(stroke, middle)) +
                           qGray(memo.palette().color(QPalette::Base).rgb())) /
                          2;
        const int top = characterRect(memo, positionOf(memo, 0, 0)).center().y() + 2;
        const int bottom = characterRect(memo, positionOf(memo, lines - 1, 0)).center().y() - 2;
        for (int y = top; y <= bottom; ++y) {
            const int gray = qGray(shot.pixel(stroke, y));
            QVERIFY2(gray < limit, qPrintable(QStringLiteral("gap at x %1, y %2: grey %3 of %4")
                                                  .arg(stroke)
                                                  .arg(y)
                                                  .arg(gray)
                                                  .arg(limit)));
        }
    }
};

}  // namespace ruleweave::test

QTEST_MAIN(ruleweave::test::TableLookTest)
#include "table_look_test.moc"
