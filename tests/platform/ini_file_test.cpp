#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <climits>

#include "core/cp932.h"
#include "platform/ini_file.h"
#include "tests/support/file_size_limit.h"

namespace ruleweave::test {

namespace {

QByteArray inCodePage932(const QString& text) {
    return QByteArray::fromStdString(utf8ToCp932(text.toStdString()).bytes);
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}

}  // namespace

class IniFileTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        QVERIFY(m_folder.isValid());
        m_path = m_folder.filePath(QStringLiteral("tool.INI"));
        QFile::remove(m_path);
    }

    void missingFileSectionOrKeyGivesTheDefault() {
        const IniFile missingFile(m_path);
        QCOMPARE(missingFile.readInteger("Form", "Top", 100), 100);
        QCOMPARE(missingFile.readBool("Form", "InitMax", true), true);
        QCOMPARE(missingFile.readString("Attribute", "FontName", "x"), QStringLiteral("x"));
        QVERIFY(!QFile::exists(m_path));  // reading creates nothing

        writeBytes(m_path, "[Form]\r\nTop=5\r\n");
        const IniFile ini(m_path);
        QCOMPARE(ini.readInteger("Form", "Left", 100), 100);
        QCOMPARE(ini.readInteger("Attribute", "Top", 9), 9);
        QCOMPARE(ini.readInteger("Form", "Top", 100), 5);
    }

    void integers_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("expected");
        const int fallback = 650;
        QTest::newRow("decimal") << QByteArray("42") << 42;
        QTest::newRow("blanks around") << QByteArray("  42 ") << 42;
        QTest::newRow("minus") << QByteArray("-7") << -7;
        QTest::newRow("plus") << QByteArray("+8") << 8;
        QTest::newRow("0x") << QByteArray("0x5") << 5;
        QTest::newRow("0X") << QByteArray("0X1f") << 31;
        QTest::newRow("dollar") << QByteArray("$10") << 16;
        QTest::newRow("all 32 bits") << QByteArray("$FFFFFFFF") << -1;
        QTest::newRow("smallest") << QByteArray("-2147483648") << INT_MIN;
        QTest::newRow("letters") << QByteArray("abc") << fallback;
        QTest::newRow("digits then letters") << QByteArray("12px") << fallback;
        QTest::newRow("fraction") << QByteArray("1.5") << fallback;
        QTest::newRow("empty") << QByteArray("") << fallback;
        QTest::newRow("prefix only") << QByteArray("0x") << fallback;
        QTest::newRow("sign only") << QByteArray("-") << fallback;
        QTest::newRow("not a hex digit") << QByteArray("$1G") << fallback;
        QTest::newRow("too large") << QByteArray("2147483648") << fallback;
        QTest::newRow("too many hex digits") << QByteArray("0x100000000") << fallback;
    }
    void integers() {
        QFETCH(QByteArray, value);
        QFETCH(int, expected);
        writeBytes(m_path, "[Form]\r\nWidth=" + value + "\r\n");
        QCOMPARE(IniFile(m_path).readInteger("Form", "Width", 650), expected);
    }

    void booleansAreIntegers() {
        writeBytes(m_path, "[A]\r\nTwo=2\r\nZero=0\r\nWord=yes\r\n");
        const IniFile ini(m_path);
        QCOMPARE(ini.readBool("A", "Two", false), true);
        QCOMPARE(ini.readBool("A", "Zero", true), false);
        QCOMPARE(ini.readBool("A", "Word", true), true);
        QCOMPARE(ini.readBool("A", "Word", false), false);
    }

    void strings() {
        const QString longText = QString(IniFile::kMaxStringBytes - 1, QLatin1Char('a')) +
                                 QStringLiteral("表");  // its second byte would be the 2048th
        writeBytes(m_path, inCodePage932(QStringLiteral("[A]\r\nQuoted=\"  two words  \"\r\n"
                                                        "Single='x'\r\nOne=\"\r\n"
                                                        "Blanks=\t ＭＳ ゴシック \r\nEmpty=\r\n"
                                                        "Long=") +
                                         longText + QStringLiteral("\r\n")));
        const IniFile ini(m_path);
        QCOMPARE(ini.readString("A", "Quoted", {}), QStringLiteral("  two words  "));
        QCOMPARE(ini.readString("A", "Single", {}), QStringLiteral("x"));
        QCOMPARE(ini.readString("A", "One", {}), QStringLiteral("\""));
        QCOMPARE(ini.readString("A", "Blanks", {}), QStringLiteral("ＭＳ ゴシック"));
        QCOMPARE(ini.readString("A", "Empty", QStringLiteral("default")), QString());
        QCOMPARE(ini.readString("A", "Long", {}), longText.left(IniFile::kMaxStringBytes - 1));
    }

    // Names match whatever their case, and a double-byte character whose
    // second byte is "]" does not end a section name. A key rewritten keeps
    // its spelling.
    void namesAreFoundWithoutRegardToCase() {
        writeBytes(m_path, inCodePage932(QStringLiteral("top=1\r\n[fORM]\r\n  tOp = 7\r\n"
                                                        "Top=8\r\n[ゾーン]\r\nKey=9\r\n")));
        IniFile ini(m_path);
        QCOMPARE(ini.readInteger("Form", "TOP", 0), 7);
        QCOMPARE(ini.readInteger(QStringLiteral("ゾーン"), "key", 0), 9);

        ini.writeInteger("FORM", "Top", 100);
        QCOMPARE(readBytes(m_path),
                 inCodePage932(QStringLiteral("top=1\r\n[fORM]\r\ntOp=100\r\nTop=8\r\n"
                                              "[ゾーン]\r\nKey=9\r\n")));
    }

    void writingCreatesTheFileSectionsAndKeys() {
        IniFile ini(m_path);
        ini.writeInteger("Form", "Top", -12);
        // Each key is in the file as soon as it is written.
        QCOMPARE(readBytes(m_path), QByteArray("[Form]\r\nTop=-12\r\n"));
        ini.writeBool("Form", "InitMax", true);
        ini.writeString("Attribute", "FontName", QStringLiteral("ＭＳ ゴシック"));
        ini.writeBool("Attribute", "DataForm", false);
        QCOMPARE(readBytes(m_path),
                 QByteArray("[Form]\r\nTop=-12\r\nInitMax=1\r\n[Attribute]\r\nFontName=") +
                     inCodePage932(QStringLiteral("ＭＳ ゴシック")) +
                     QByteArray("\r\nDataForm=0\r\n"));
    }

    // A last line without a line end keeps it so when rewritten.
    void rewritingKeepsEveryOtherLine() {
        const QByteArray original = inCodePage932(QStringLiteral(
            "; written by hand\r\n[Other]\r\nKey=表示\r\nnot a key\r\n\r\n"
            "[Form]\r\nTop=7\r\n; left comes later\r\n\r\n[Attribute]\r\nLineType=2"));
        writeBytes(m_path, original);
        IniFile ini(m_path);
        ini.writeInteger("Form", "Top", 100);
        ini.writeInteger("Form", "Left", 5);
        ini.writeInteger("Attribute", "LineType", 3);
        QCOMPARE(readBytes(m_path),
                 inCodePage932(
                     QStringLiteral("; written by hand\r\n[Other]\r\nKey=表示\r\nnot a key\r\n\r\n"
                                    "[Form]\r\nTop=100\r\n; left comes later\r\nLeft=5\r\n\r\n"
                                    "[Attribute]\r\nLineType=3")));
    }

    void failedWriteNamesTheFile() {
        const QString blocker = m_folder.filePath(QStringLiteral("plain-file"));
        writeBytes(blocker, "x");
        const QString path = blocker + QStringLiteral("/tool.INI");
        IniFile ini(path);
        try {
            ini.writeInteger("Form", "Top", 1);
            QFAIL("writing below a regular file succeeded");
        } catch (const IniFileError& error) {
            QCOMPARE(QString::fromUtf8(error.what()),
                     QDir::toNativeSeparators(path) + QStringLiteral(" に書き込めません"));
        }
    }

    // A disk that fills while the file is written (here a file size limit):
    // the error is reported and the old file stays as it was.
    void aWriteCutShortIsAnErrorAndKeepsTheOldFile() {
        const QByteArray old = "[Form]\r\nTop=5\r\n";
        writeBytes(m_path, old);
        IniFile ini(m_path);
        bool reported = false;
        {
            const ruleweave::test::FileSizeLimit limit(64);
            QVERIFY(limit.applied());
            try {
                ini.writeString("Attribute", "FontName", QString(200, QLatin1Char('x')));
            } catch (const IniFileError&) {
                reported = true;
            }
        }
        QVERIFY(reported);
        QCOMPARE(readBytes(m_path), old);
    }

private:
    QTemporaryDir m_folder;
    QString m_path;
};

}  // namespace ruleweave::test

QTEST_GUILESS_MAIN(ruleweave::test::IniFileTest)
#include "ini_file_test.moc"
