#include <QFontInfo>
#include <QtTest>

#include <string>

#include "platform/table_fonts.h"
#include "tests/support/run_again.h"

namespace ruleweave::test {

namespace {

// The name Qt lists a family under, which follows the locale: "IPAゴシック"
// under ja_JP.
QString listed(const char* family) {
    return QFontInfo(QFont(QString::fromLatin1(family))).family();
}

}  // namespace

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
    // monospaced ones are, each with the characters it draws at a wrong
    // width, under either locale, whatever name fontconfig gives them.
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
        QCOMPARE(faces.value(0), listed("IPAGothic"));
        QVERIFY(faces.contains(listed("Noto Sans Mono CJK JP")));
        QVERIFY(!faces.contains(listed("IPAPGothic")));
        QCOMPARE(faces.count(listed("IPAGothic")), 1);
        // The start looks at the best-known alone, ranked alike.
        QCOMPARE(bestKnownTableFaces(),
                 QStringList({listed("IPAGothic"), listed("Noto Sans Mono CJK JP")}));
    }
};

}  // namespace ruleweave::test

int main(int argc, char** argv) {
    using namespace ruleweave::test;
    if (!qEnvironmentVariableIsSet(kLocaleOfRun)) {
        // LANG alone decides the names fontconfig gives, in each run.
        return passedInEachLanguage(argv) ? 0 : 1;
    }
    QApplication application(argc, argv);
    TableFontsTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "table_fonts_test.moc"
