// Where a conversion's text comes from and how it is decoded: the 文字コード
// menu, the clipboard under the same rule as files, and streams that must
// not hold the window.
#include <QAction>
#include <QActionGroup>
#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <thread>

#include "platform/memo.h"
#include "platform/screen_cursor.h"
#include "tests/support/window_fixture.h"

namespace ruleweave::test {

namespace {

// "ID,ﾃｨ" / "1,ﾄｳ" in Shift_JIS: valid UTF-8 as well ("è", "ĳ").
const QByteArray kShiftJisKatakana = "ID,\xc3\xa8\n1,\xc4\xb3\n";
const QString kKatakanaTable = QStringLiteral("+--+--+\n|ID|ﾃｨ|\n+--+--+\n| 1|ﾄｳ|\n+--+--+\n");

bool holdsHalfWidthKatakana(const QString& text) {
    return std::any_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c.unicode() >= 0xFF61 && c.unicode() <= 0xFF9F; });
}

QAction* itemAfter(const QMenu* menu, const QAction* item) {
    const QList<QAction*> items = menu->actions();
    const qsizetype at = items.indexOf(const_cast<QAction*>(item));
    return at >= 0 && at + 1 < items.size() ? items[at + 1] : nullptr;
}

// The marked item's caption, its access key aside.
QString checkedEncodingItem(const TF_Main& window) {
    QStringList checked;
    for (QAction* item : window.Encoding1->actions()) {
        if (item->isChecked()) {
            checked.append(item->text().section(QStringLiteral("(&"), 0, 0));
        }
    }
    return checked.join(QLatin1Char('+'));
}

}  // namespace

class InputSourcesTest : public QObject {
    Q_OBJECT

private slots:
    void init() { QGuiApplication::clipboard()->clear(); }

    void theEncodingMenuFollowsTheInputFormatMenu() {
        WindowFixture fixture;
        TF_Main& window = *fixture.window;
        QCOMPARE(window.Encoding1->title(), QStringLiteral("文字コード(&E)"));
        QCOMPARE(itemAfter(window.S1, window.N15->menuAction()), window.Encoding1->menuAction());
        QStringList captions;
        for (QAction* item : window.Encoding1->actions()) {
            captions.append(item->text());
            QVERIFY(item->isCheckable());
            // Radio items: one exclusive group.
            QVERIFY(item->actionGroup() != nullptr && item->actionGroup()->isExclusive());
            QCOMPARE(item->actionGroup(), window.AutoEncoding1->actionGroup());
        }
        QCOMPARE(captions,
                 QStringList({"自動判別(&A)", "Shift_JIS(&S)", "UTF-8(&8)", "UTF-16(&6)"}));
        QCOMPARE(checkedEncodingItem(window), QStringLiteral("自動判別"));
    }

    void choosingAnItemMovesTheMark() {
        WindowFixture fixture;
        TF_Main& window = *fixture.window;
        window.Utf81->trigger();
        QCOMPARE(checkedEncodingItem(window), QStringLiteral("UTF-8"));
        QCOMPARE(window.inputEncoding(), InputEncoding::Utf8);
        // Choosing the marked item again keeps it marked.
        window.Utf81->trigger();
        QCOMPARE(checkedEncodingItem(window), QStringLiteral("UTF-8"));
        window.ShiftJis1->trigger();
        QCOMPARE(checkedEncodingItem(window), QStringLiteral("Shift_JIS"));
        QCOMPARE(window.inputEncoding(), InputEncoding::ShiftJis);
        window.AutoEncoding1->trigger();
        QCOMPARE(checkedEncodingItem(window), QStringLiteral("自動判別"));
        QCOMPARE(window.inputEncoding(), InputEncoding::Auto);
    }

    // The next Open or Import decodes its text as the marked item says.
    void openAndImportFollowTheChosenEncoding_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("fromClipboard");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("table");
        const QByteArray utf8 = "品名\n";
        const QString utf8Table = QStringLiteral("+----+\n|品名|\n+----+\n");
        // The same six bytes read as Shift_JIS.
        const QString utf8AsShiftJis = QStringLiteral("+------+\n|蜩∝錐|\n+------+\n");
        for (const bool clipboard : {false, true}) {
            const char* source = clipboard ? "import" : "open";
            QTest::addRow("%s, auto, Shift_JIS katakana", source)
                << "自動判別" << clipboard << kShiftJisKatakana << kKatakanaTable;
            QTest::addRow("%s, auto, UTF-8", source)
                << "自動判別" << clipboard << utf8 << utf8Table;
            QTest::addRow("%s, Shift_JIS chosen, UTF-8 bytes", source)
                << "Shift_JIS" << clipboard << utf8 << utf8AsShiftJis;
            QTest::addRow("%s, UTF-8 chosen, Shift_JIS katakana", source)
                << "UTF-8" << clipboard << kShiftJisKatakana
                << QStringLiteral("+--+-+\n|ID|?|\n+--+-+\n| 1|?|\n+--+-+\n");
        }
    }
    void openAndImportFollowTheChosenEncoding() {
        QFETCH(QString, item);
        QFETCH(bool, fromClipboard);
        QFETCH(QByteArray, text);
        QFETCH(QString, table);
        WindowFixture fixture;
        TF_Main& window = *fixture.window;
        window.Conversion.LineType = 4;
        fixture.chooseEncoding(item);
        if (fromClipboard) {
            WindowFixture::putOnClipboard(text);
            window.N13Click();
        } else {
            fixture.open(fixture.writeFile("input.csv", text));
        }
        QCOMPARE(window.Memo1->toPlainText(), table);
        QVERIFY(fixture.messages.isEmpty());
    }

    // Open and Import read the text alike: a lone lead byte is "?" and keeps
    // no separator from its meaning.
    void openAndImportKeepEverySeparator_data() {
        QTest::addColumn<bool>("fromClipboard");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("table");
        for (const bool clipboard : {false, true}) {
            const char* source = clipboard ? "import" : "open";
            QTest::addRow("%s, lone lead byte before a comma", source)
                << clipboard << QByteArray("ab\x84,x\n")
                << QStringLiteral("+---+-+\n|ab?|x|\n+---+-+\n");
            QTest::addRow("%s, lines ended by CR alone", source)
                << clipboard << QByteArray("Name,No\rCups,12\rMugs,3\r")
                << QStringLiteral(
                       "+----+--+\n|Name|No|\n+----+--+\n|Cups|12|\n+----+--+\n"
                       "|Mugs| 3|\n+----+--+\n");
        }
    }
    void openAndImportKeepEverySeparator() {
        QFETCH(bool, fromClipboard);
        QFETCH(QByteArray, text);
        QFETCH(QString, table);
        WindowFixture fixture;
        TF_Main& window = *fixture.window;
        window.Conversion.LineType = 4;
        if (fromClipboard) {
            WindowFixture::putOnClipboard(text);
            window.N13Click();
        } else {
            fixture.open(fixture.writeFile("input.csv", text));
        }
        QCOMPARE(window.Memo1->toPlainText(), table);
        QVERIFY(fixture.messages.isEmpty());
    }

    // tzdata's country names are UTF-8 whose only characters beyond ASCII are
    // 2-byte Latin letters, some of them ones code page 932 lacks (shown as
    // "?"): read as UTF-8, never as pairs of half-width katakana ("Cﾃｴte").
    void latinCountryNamesAreReadAsUtf8_data() {
        QTest::addColumn<bool>("fromClipboard");
        QTest::newRow("open") << false;
        QTest::newRow("import") << true;
    }
    void latinCountryNamesAreReadAsUtf8() {
        QFETCH(bool, fromClipboard);
        const QByteArray names = WindowFixture::testData(QStringLiteral("iso3166.tab"));
        QVERIFY(names.contains("CI\tC\xc3\xb4te d'Ivoire\n"));
        WindowFixture fixture;
        TF_Main& window = *fixture.window;
        window.Conversion.LineType = 4;
        window.Tab1->trigger();
        if (fromClipboard) {
            WindowFixture::putOnClipboard(names);
            window.N13Click();
        } else {
            fixture.open(fixture.writeFile("iso3166.tab", names));
        }
        const QString shown = window.Memo1->toPlainText();
        // Each a row: its code, then its name, in cells of their own.
        for (const char* row :
             {R"(\|CI +\|C\?te d'Ivoire +\|)", R"(\|AX +\|\?land Islands +\|)",
              R"(\|CW +\|Cura\?ao +\|)", R"(\|RE +\|R\?union +\|)", R"(\|JP +\|Japan +\|)"}) {
            QVERIFY2(shown.contains(QRegularExpression(QLatin1String(row))), row);
        }
        QVERIFY(!holdsHalfWidthKatakana(shown));
        QVERIFY(fixture.messages.isEmpty());
    }

    // A FIFO no program writes to is empty; the window is never held waiting.
    void openOfAFifoWithoutAWriterLeavesAWindowThatAnswers() {
        WindowFixture fixture;
        TF_Main& window = *fixture.window;
        const QString fifo = fixture.path("fifo");
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        window.Conversion.LineType = 4;
        fixture.open(fifo);
        QCOMPARE(window.Memo1->toPlainText(), QStringLiteral("++\n||\n++\n"));
        QVERIFY(fixture.messages.isEmpty());
        QVERIFY(!window.isBusy());
        QVERIFY(window.close());
    }

    // An endless stream of carriage returns is refused like a text the parser
    // cannot process, once the window holds 64 MiB of it.
    void openOfAnEndlessStreamShowsTheGeneralText() {
        WindowFixture fixture;
        TF_Main& window = *fixture.window;
        window.Memo1->setPlainText(QStringLiteral("kept"));
        const auto savedHandler = std::signal(SIGPIPE, SIG_IGN);
        int ends[2];
        QCOMPARE(::pipe2(ends, O_CLOEXEC), 0);
        std::thread writer([writeEnd = ends[1]] {
            const std::string block(65536, '\r');
            while (::write(writeEnd, block.data(), block.size()) > 0) {
            }
            ::close(writeEnd);
        });
        const QString stream = QStringLiteral("/proc/self/fd/%1").arg(ends[0]);

        fixture.open(stream);

        ::close(ends[0]);  // the writer's next write fails
        writer.join();
        std::signal(SIGPIPE, savedHandler);
        QCOMPARE(fixture.messages,
                 QStringList{stream + QStringLiteral("\n\nこのファイルは処理できません。")});
        QCOMPARE(window.Memo1->toPlainText(), QStringLiteral("kept"));
        QVERIFY(window.N3->isEnabled());
        QVERIFY(!window.isBusy());
        QVERIFY(!window.Conversion.SourceText);
    }

    // A stream whose writer is there but sends nothing: the window goes on
    // answering, busy, with its text area out of use, until the silence
    // limit refuses the stream with the general text.
    void aSilentStreamLeavesTheWindowAnsweringThenIsRefused() {
        WindowFixture fixture({}, {}, silenceOf(std::chrono::milliseconds(300)));
        TF_Main& window = *fixture.window;
        const Pipe pipe;
        const QString stream = pipe.readPath();
        bool answeredWhileWaiting = false;
        QTimer::singleShot(50, &window, [&] {
            answeredWhileWaiting = window.isBusy() && !window.Memo1->isEnabled() &&
                                   ScreenCursor::current() == ScreenCursor::Shape::HourGlass &&
                                   fixture.messages.isEmpty();
        });

        fixture.open(stream);

        QVERIFY(answeredWhileWaiting);
        QCOMPARE(fixture.messages,
                 QStringList{stream + QStringLiteral("\n\nこのファイルは処理できません。")});
        QVERIFY(!window.isBusy());
        QVERIFY(window.Memo1->isEnabled());
        QVERIFY(window.Memo1->toPlainText().isEmpty());
    }

    // Each piece that comes in time keeps the stream alive, however long it
    // takes in all.
    void aStreamThatSendsInPiecesIsReadToItsEnd() {
        WindowFixture fixture({}, {}, silenceOf(std::chrono::milliseconds(2000)));
        TF_Main& window = *fixture.window;
        window.Conversion.LineType = 4;
        Pipe pipe;
        QTimer::singleShot(100, &window, [&] { pipe.write("a,"); });
        QTimer::singleShot(1200, &window, [&] { pipe.write("b\nc,d"); });
        QTimer::singleShot(2300, &window, [&] { pipe.closeWriter(); });

        fixture.open(pipe.readPath());

        QVERIFY(fixture.messages.isEmpty());
        QCOMPARE(window.Memo1->toPlainText(),
                 QStringLiteral("+-+-+\n|a|b|\n+-+-+\n|c|d|\n+-+-+\n"));
    }

    // Quoted CSV from a stream is cut at its records, not at its line feeds:
    // 3000 records of two lines each are all read, with 引用符を解釈する
    // checked and with the quotes recognised on a first start.
    void aQuotedStreamIsReadToItsLastRecord_data() {
        QTest::addColumn<bool>("checked");
        QTest::newRow("checked") << true;
        QTest::newRow("recognised") << false;
    }
    void aQuotedStreamIsReadToItsLastRecord() {
        QFETCH(bool, checked);
        WindowFixture fixture;
        TF_Main& window = *fixture.window;
        window.Conversion.LineType = 4;
        if (checked) {
            window.Quoted1->trigger();
        }
        QVERIFY(window.AutoFormat1->isChecked());
        QByteArray text;
        for (int record = 0; record < 3000; ++record) {
            text += "\"a\nb\",c\n";
        }
        Pipe pipe;
        pipe.write(text);  // less than a pipe holds
        pipe.closeWriter();

        fixture.open(pipe.readPath());

        QVERIFY(fixture.messages.isEmpty());
        QCOMPARE(window.Memo1->toPlainText().count(QLatin1Char('\n')), 3 * 3000 + 1);
    }

    // Closing the window while a stream is read ends the reading at once,
    // without a message, and the window closes once the conversion is over.
    void closingTheWindowWhileAStreamIsReadClosesIt() {
        WindowFixture fixture({}, {}, silenceOf(std::chrono::minutes(1)));
        TF_Main& window = *fixture.window;
        window.show();
        const Pipe pipe;
        QTimer::singleShot(50, &window, [&] { QVERIFY(!window.close()); });
        QElapsedTimer reading;
        reading.start();

        fixture.open(pipe.readPath());

        QVERIFY(reading.elapsed() < 30000);
        QVERIFY(fixture.messages.isEmpty());
        QVERIFY(!window.isBusy());
        QTRY_VERIFY(!window.isVisible());
    }

    // Every file that cannot be opened or read says why, as ruleweave-cli
    // does; a file whose length reads 0 is read to its end.
    void everyFailedOpenSaysWhy() {
        WindowFixture fixture;
        TF_Main& window = *fixture.window;
        const QString socketPath = fixture.path(QStringLiteral("socket"));
        const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        qstrncpy(address.sun_path, QFile::encodeName(socketPath).constData(),
                 sizeof address.sun_path);
        QCOMPARE(::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        const QString loop = fixture.path(QStringLiteral("loop.csv"));
        QVERIFY(QFile::link(loop, loop));

        fixture.open(socketPath);
        fixture.open(loop);
        ::close(socket);

        QCOMPARE(fixture.messages,
                 (QStringList{QStringLiteral("ファイル %1 を読み込めません。\n"
                                             "デバイスまたはアドレスがありません。")
                                  .arg(socketPath),
                              QStringLiteral("シンボリックリンクの階層が多すぎる")}));
        QCOMPARE(window.windowTitle(), QStringLiteral("ruleweave  -  ") + loop);

        fixture.messages.clear();
        fixture.open(QStringLiteral("/proc/self/limits"));
        QVERIFY(fixture.messages.isEmpty());
        QVERIFY(window.Memo1->toPlainText().contains(QStringLiteral("Max open files")));
    }

private:
    static std::function<void(TF_Main::Options&)> silenceOf(std::chrono::milliseconds limit) {
        return [limit](TF_Main::Options& options) { options.streamSilenceLimit = limit; };
    }

    // A pipe whose writing end this test holds: nothing comes until it writes.
    class Pipe {
    public:
        Pipe() {
            int ends[2] = {-1, -1};
            QCOMPARE(::pipe2(ends, O_CLOEXEC), 0);
            m_read = ends[0];
            m_write = ends[1];
        }
        ~Pipe() {
            closeWriter();
            ::close(m_read);
        }
        Pipe(const Pipe&) = delete;
        Pipe& operator=(const Pipe&) = delete;

        // The reading end as a file to open.
        QString readPath() const { return QStringLiteral("/proc/self/fd/%1").arg(m_read); }
        void write(const QByteArray& bytes) {
            QCOMPARE(::write(m_write, bytes.constData(), static_cast<std::size_t>(bytes.size())),
                     static_cast<ssize_t>(bytes.size()));
        }
        void closeWriter() {
            if (m_write >= 0) {
                ::close(m_write);
                m_write = -1;
            }
        }

    private:
        int m_read = -1;
        int m_write = -1;
    };
};

}  // namespace ruleweave::test

QTEST_MAIN(ruleweave::test::InputSourcesTest)
#include "input_sources_test.moc"
