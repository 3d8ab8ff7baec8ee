#include <QtTest>

#include "platform/table_fonts.h"

namespace ruleweave::test {

class TableFontsTest : public QObject {
    Q_OBJECT

private slots:
    // Cells are Shift_JIS bytes, the look-alike forms counted as the
    // characters they share bytes with.
    void cellsAreShiftJisBytes_data() {
        QTest::addColumn<char16_t>("c");
        QTest::addColumn<int>("cells");
        QTest::newRow("A") << char16_t(u'A') << 1;
        QTest::newRow("¥") << char16_t(u'\u00A5') << 1;
        QTest::newRow("half-width katakana") << char16_t(u'ﾃ') << 1;
        QTest::newRow("−") << char16_t(u'\u2212') << 2;
        QTest::newRow("①") << char16_t(u'①') << 2;
        QTest::newRow("box drawing") << char16_t(u'╋') << 2;
        QTest::newRow("not in the code page") << char16_t(u'\u00E9') << 0;
    }
    void cellsAreShiftJisBytes() {
        QFETCH(char16_t, c);
        QFETCH(int, cells);
        QCOMPARE(shiftJisCells(c), cells);
    }

    // The check reads the family's own glyphs: a proportional family and one
    // without Japanese glyphs are no candidates; the two installed
    // monospaced ones are, each with the characters it draws at a wrong width.
    void familiesAreCheckedByTheirOwnGlyphs() {
        const TableFontCheck ipa = checkTableFont(QStringLiteral("IPAGothic"));
        QVERIFY(ipa.monospacedJapanese);
        QCOMPARE(ipa.misdrawn, 3);  // ¥ ‾ −
        const TableFontCheck noto = checkTableFont(QStringLiteral("Noto Sans Mono CJK JP"));
        QVERIFY(noto.monospacedJapanese);
        QVERIFY(noto.misdrawn > ipa.misdrawn);
        QVERIFY(!checkTableFont(QStringLiteral("IPAPGothic")).monospacedJapanese);
        QVERIFY(!checkTableFont(QStringLiteral("DejaVu Sans Mono")).monospacedJapanese);

        const QStringList faces = tableFaces();
        QCOMPARE(faces.value(0), QStringLiteral("IPAGothic"));
        QVERIFY(faces.contains(QStringLiteral("Noto Sans Mono CJK JP")));
        QVERIFY(!faces.contains(QStringLiteral("IPAPGothic")));
    }
};

}  // namespace ruleweave::test

QTEST_MAIN(ruleweave::test::TableFontsTest)
#include "table_fonts_test.moc"
