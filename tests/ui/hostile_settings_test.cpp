// Settings files damaged or edited by hand: each key at both ends of the
// integers and just past what Qt takes. With every such file the window
// starts, converts the clipboard, ends by Exit or by closing with exit code 0,
// and writes the file back with a window no larger than the desktop.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <QtTest>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include "platform/ini_file.h"
#include "platform/memo.h"
#include "tests/support/refused_settings_file.h"
#include "tests/support/window_fixture.h"

namespace ruleweave::test {

namespace {

const QString kForm = QStringLiteral("Form");
const QString kAttribute = QStringLiteral("Attribute");
const QByteArray kClipboard = "a,bc\r\n";
const QString kTable = QStringLiteral("┏━┳━┓\n┃a ┃bc┃\n┗━┻━┛\n");

// The largest font size, in points: 8191 pixels at the offscreen screen's 96 dpi.
constexpr int kLargestFontPoints = 6143;

// Shows the window and runs the program's message loop while the clipboard is
// converted and the program ends, by Exit or by closing the window; then
// destroys the window, which writes the settings. Returns the loop's exit
// code; `table` receives the text area's text.
int runToTheEnd(WindowFixture& fixture, bool byExit, QString& table) {
    TF_Main& window = *fixture.window;
    window.show();
    QTimer::singleShot(0, &window, [&window, byExit, &table] {
        window.N13->trigger();
        table = window.Memo1->toPlainText();
        if (byExit) {
            window.N5->trigger();
        } else {
            window.close();
        }
    });
    const int exitCode = QApplication::exec();
    fixture.window.reset();
    return exitCode;
}

// What a path is, without following a link: kind, size and last change.
struct PathState {
    explicit PathState(const QString& path) {
        struct stat info {};
        ::lstat(QFile::encodeName(path).constData(), &info);
        mode = info.st_mode;
        size = info.st_size;
        changed = info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec;
    }
    bool operator==(const PathState& other) const {
        return mode == other.mode && size == other.size && changed == other.changed;
    }
    mode_t mode = 0;
    off_t size = 0;
    long long changed = 0;
};

QSize desktop() {
    return QGuiApplication::primaryScreen()->virtualSize();
}

QRect availableArea() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

}  // namespace

class HostileSettingsTest : public QObject {
    Q_OBJECT

private slots:
    void init() { QGuiApplication::clipboard()->setText(QString::fromLatin1(kClipboard)); }

    void eachValueLetsTheProgramRun_data() {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<bool>("byExit");
        const struct {
            const char* section;
            const char* key;
            std::initializer_list<long long> values;
        } keys[] = {
            {"Form", "Top", {INT_MIN, -32769, 32768, INT_MAX}},
            {"Form", "Left", {INT_MIN, -32769, 32768, INT_MAX}},
            {"Form", "Width", {INT_MIN, 0, 20000, 16777216, INT_MAX}},
            {"Form", "Height", {INT_MIN, 0, 20000, 16777216, INT_MAX}},
            {"Form", "InitMax", {INT_MIN, 7, INT_MAX}},
            {"Attribute", "FontSize", {INT_MIN, 0, kLargestFontPoints + 1, 65536, INT_MAX}},
            {"Attribute", "FontStyle", {INT_MIN, INT_MAX}},
            {"Attribute", "DataForm", {INT_MIN, 9, INT_MAX}},
            {"Attribute", "LineType", {INT_MIN, INT_MAX}},
        };
        for (const auto& key : keys) {
            for (const long long value : key.values) {
                const QByteArray settings = "[" + QByteArray(key.section) + "]\r\n" + key.key +
                                            "=" + QByteArray::number(value) + "\r\n";
                for (const bool byExit : {true, false}) {
                    QTest::addRow("%s=%lld, %s", key.key, value, byExit ? "Exit" : "closing")
                        << settings << byExit;
                }
            }
        }
        // The longest value the reader returns, far past the 31 bytes kept.
        const QByteArray longName = "[Attribute]\r\nFontName=" + QByteArray(2047, 'x') + "\r\n";
        QTest::newRow("FontName of 2047 bytes, Exit") << longName << true;
        QTest::newRow("FontName of 2047 bytes, closing") << longName << false;
    }
    void eachValueLetsTheProgramRun() {
        QFETCH(QByteArray, settings);
        QFETCH(bool, byExit);
        WindowFixture fixture(settings);
        const QString path = fixture.window->settingsPath();
        QString table;
        QCOMPARE(runToTheEnd(fixture, byExit, table), 0);
        verifyWrittenBack(path);
    }

    // The values of a file that used to hang the program, all at once.
    void allHostileValuesAtOnce_data() {
        QTest::addColumn<bool>("byExit");
        QTest::newRow("Exit") << true;
        QTest::newRow("closing") << false;
    }
    void allHostileValuesAtOnce() {
        QFETCH(bool, byExit);
        WindowFixture fixture(
            "[Form]\r\nTop=-2147483648\r\nLeft=2147483647\r\nWidth=2147483647\r\n"
            "Height=2147483647\r\nInitMax=7\r\n[Attribute]\r\nFontSize=2147483647\r\n"
            "FontStyle=-2147483648\r\nDataForm=9\r\n");
        const QString path = fixture.window->settingsPath();
        QString table;
        QCOMPARE(runToTheEnd(fixture, byExit, table), 0);
        QCOMPARE(table, kTable);
        verifyWrittenBack(path);
        const IniFile ini(path);
        QCOMPARE(ini.readInteger(kForm, QStringLiteral("InitMax"), -1), 1);
        QCOMPARE(ini.readInteger(kAttribute, QStringLiteral("FontSize"), -1), kLargestFontPoints);
        QCOMPARE(ini.readInteger(kAttribute, QStringLiteral("FontStyle"), -1), 0);
        QCOMPARE(ini.readInteger(kAttribute, QStringLiteral("DataForm"), -1), 1);
    }

    // A settings file that is a FIFO, a device or far too large is neither
    // read nor written: the window starts at once with the defaults, says so
    // once it runs, and ends without touching the file.
    void noSettingsFileIsNeitherReadNorWritten_data() { addRefusedSettingsFileRows(); }
    void noSettingsFileIsNeitherReadNorWritten() {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QString settingsPath;
        WindowFixture fixture({}, {}, [&](TF_Main::Options& options) {
            settingsPath = options.settingsPath;
            QVERIFY(makeRefusedSettingsFile(kind, settingsPath, "[Attribute]\r\nLineType=3\r\n",
                                            qint64{1} << 32));
        });
        const PathState before(settingsPath);
        QCOMPARE(fixture.window->Conversion.LineType, 1);
        QVERIFY(fixture.messages.isEmpty());
        QCoreApplication::processEvents();
        QCOMPARE(fixture.messages,
                 QStringList{QStringLiteral("設定ファイル %1 を読み込みませんでした。\n%2\n"
                                            "既定の設定で始めます。終了時にも書き込みません。")
                                 .arg(settingsPath, reason)});
        fixture.window.reset();
        QCOMPARE(fixture.messages.size(), 1);
        QVERIFY(PathState(settingsPath) == before);
    }

    // Another program holds the settings folder's lock for good: the window
    // still goes within seconds, and the box says why nothing was saved.
    void aLockHeldForGoodDelaysTheEndOnlyAFewSeconds() {
        WindowFixture fixture("[Attribute]\r\nLineType=2\r\n");
        const QString settingsPath = fixture.window->settingsPath();
        const int folder =
            ::open(QFile::encodeName(fixture.folder.path()).constData(), O_RDONLY | O_DIRECTORY);
        QVERIFY(folder >= 0);
        QCOMPARE(::flock(folder, LOCK_EX), 0);
        QElapsedTimer ending;
        ending.start();
        fixture.window.reset();
        const qint64 elapsed = ending.elapsed();
        ::close(folder);
        QVERIFY2(elapsed < 10000, QByteArray::number(elapsed).constData());
        QCOMPARE(
            fixture.messages,
            QStringList{settingsPath + QStringLiteral(" に書き込めません\nほかのプログラムが設定"
                                                      "ファイルをロックしたままなので、設定を保"
                                                      "存しませんでした。")});
        QCOMPARE(WindowFixture::readFile(settingsPath),
                 QByteArray("[Attribute]\r\nLineType=2\r\n"));
    }

    // Where each limit lies: just inside it a value is taken as read, past
    // it the value becomes the limit. The window's frame lies within the
    // screen's available area, moved and made smaller only as far as it must.
    void limits_data() {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QRect>("placed");
        QTest::addColumn<int>("fontSize");
        const QRect screen = availableArea();
        const auto form = [](long long left, long long top, long long width, long long height) {
            return "[Form]\r\nTop=" + QByteArray::number(top) +
                   "\r\nLeft=" + QByteArray::number(left) +
                   "\r\nWidth=" + QByteArray::number(width) +
                   "\r\nHeight=" + QByteArray::number(height) + "\r\n";
        };
        const QRect topLeft(screen.topLeft(), QSize(650, 450));
        const QRect bottomRight(screen.right() - 649, screen.bottom() - 449, 650, 450);
        QTest::newRow("least coordinates") << form(-32768, -32768, 650, 450) << topLeft << 9;
        QTest::newRow("past them") << form(-32769, INT_MIN, 650, 450) << topLeft << 9;
        QTest::newRow("greatest coordinates") << form(32767, 32767, 650, 450) << bottomRight << 9;
        QTest::newRow("past them") << form(INT_MAX, 32768, 650, 450) << bottomRight << 9;
        QTest::newRow("the screen's size")
            << form(screen.left(), screen.top(), screen.width(), screen.height()) << screen << 9;
        QTest::newRow("past it") << form(screen.left() + 1, screen.top(), screen.width() + 1,
                                         INT_MAX)
                                 << screen << 9;
        QTest::newRow("largest font")
            << "[Attribute]\r\nFontSize=" + QByteArray::number(kLargestFontPoints) + "\r\n"
            << QRect(100, 100, 650, 450) << kLargestFontPoints;
        QTest::newRow("past it") << "[Attribute]\r\nFontSize=" +
                                        QByteArray::number(kLargestFontPoints + 1) + "\r\n"
                                 << QRect(100, 100, 650, 450) << kLargestFontPoints;
        QTest::newRow("font of the least int")
            << QByteArray("[Attribute]\r\nFontSize=-2147483648\r\n") << QRect(100, 100, 650, 450)
            << 9;
    }
    void limits() {
        QFETCH(QByteArray, settings);
        QFETCH(QRect, placed);
        QFETCH(int, fontSize);
        WindowFixture fixture(settings);
        QCOMPARE(fixture.window->frameGeometry(), placed);
        QCOMPARE(fixture.window->Memo1->font().pointSize(), fontSize);
        QString table;
        QCOMPARE(runToTheEnd(fixture, true, table), 0);
        QCOMPARE(table, kTable);
    }

    // A size below the window's least becomes it.
    void theWindowIsNoSmallerThanItsMinimum() {
        WindowFixture fixture("[Form]\r\nWidth=-2147483648\r\nHeight=1\r\n");
        TF_Main& window = *fixture.window;
        const QString path = window.settingsPath();
        QSize shownSize;
        QSize shownMinimum;
        QRect shownFrame;
        QTimer::singleShot(0, &window, [&] {
            shownSize = window.size();
            shownMinimum = window.minimumSizeHint();
            shownFrame = window.frameGeometry();
        });
        QString table;
        QCOMPARE(runToTheEnd(fixture, true, table), 0);
        QCOMPARE(table, kTable);
        QCOMPARE(shownSize, shownMinimum);
        const IniFile ini(path);
        QCOMPARE(ini.readInteger(kForm, QStringLiteral("Width"), -1), shownFrame.width());
        QCOMPARE(ini.readInteger(kForm, QStringLiteral("Height"), -1), shownFrame.height());
    }

private:
    // All ten keys written back as numbers (and the face name), the window
    // within the whole desktop, the font within what Qt draws.
    static void verifyWrittenBack(const QString& path) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromLatin1(file.readAll());
        for (const char* key :
             {"Top", "Left", "Width", "Height", "InitMax", "FontSize", "FontStyle", "DataForm"}) {
            const QRegularExpression line(QStringLiteral("\r\n%1=-?[0-9]+\r\n").arg(key));
            QVERIFY2(line.match(text).hasMatch(), key);
        }
        QVERIFY(text.contains(QRegularExpression("\r\nLineType=-?[0-9]+\r\n")));
        QVERIFY(text.contains(QRegularExpression("\r\nFontName=[^\r]+\r\n")));
        const IniFile ini(path);
        const int width = ini.readInteger(kForm, QStringLiteral("Width"), -1);
        const int height = ini.readInteger(kForm, QStringLiteral("Height"), -1);
        QVERIFY2(width > 0 && width <= desktop().width(), qPrintable(QString::number(width)));
        QVERIFY2(height > 0 && height <= desktop().height(), qPrintable(QString::number(height)));
        const int size = ini.readInteger(kAttribute, QStringLiteral("FontSize"), -1);
        QVERIFY2(size > 0 && size <= kLargestFontPoints, qPrintable(QString::number(size)));
    }
};

}  // namespace ruleweave::test

QTEST_MAIN(ruleweave::test::HostileSettingsTest)
#include "hostile_settings_test.moc"
