// File names in QStrings that come back to their bytes, UTF-8 or not.
#include <QtTest>

#include "platform/file_names.h"

namespace ruleweave::test {

// Each row's bytes go through decodeFileName once; that QString must encode back to the same bytes
// and also gives the text to show, where a byte outside valid UTF-8 appears as \xNN.
class FileNamesTest : public QObject {
    Q_OBJECT

private slots:
    void namesKeepTheirBytes_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("ASCII") << QByteArray("/tmp/a b.csv") << QStringLiteral("/tmp/a b.csv");
        QTest::newRow("UTF-8") << QByteArray("/tmp/\xE8\xA1\xA8.csv")
                               << QStringLiteral("/tmp/表.csv");
        QTest::newRow("Shift_JIS")
            << QByteArray("\x95\x5c\x81\x40.csv") << QStringLiteral("\\x95\\\\x81@.csv");
        // E8 A1 starts a three-byte character; without its third byte, each is escaped separately.
        QTest::newRow("UTF-8 cut short at the end")
            << QByteArray("a\xE8\xA1") << QStringLiteral("a\\xE8\\xA1");
        // These bytes would give U+D800, which UTF-8 forbids.
        QTest::newRow("encoded surrogate")
            << QByteArray("\xED\xA0\x80") << QStringLiteral("\\xED\\xA0\\x80");
        // Decoding must resume after a bad byte.
        QTest::newRow("UTF-8 between bytes that are not")
            << QByteArray("\xFF\xE8\xA1\xA8\xFE") << QStringLiteral("\\xFF表\\xFE");
    }
    void namesKeepTheirBytes() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        const QString name = decodeFileName(bytes);
        QCOMPARE(encodeFileName(name), bytes);
        QCOMPARE(shownFileName(name), shown);
    }

    // What the system reads as valid UTF-8 is the same QString Qt makes of it.
    void validUtf8IsDecodedAsQtDecodesIt() {
        // The last character, U+1F600, takes a surrogate pair in a QString.
        const QByteArray bytes = "/home/\xE3\x83\xA6\xE3\x83\xBC\xE3\x82\xB6/\xF0\x9F\x98\x80.csv";
        QCOMPARE(decodeFileName(bytes), QString::fromUtf8(bytes));
    }
};

}  // namespace ruleweave::test

QTEST_MAIN(ruleweave::test::FileNamesTest)
#include "file_names_test.moc"
