// Files handed to the window from outside: named on the command line or
// dropped on it; and the program's own --help and --version.
#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QProcess>
#include <QUrl>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

#include "platform/file_names.h"
#include "platform/memo.h"
#include "platform/status_bar.h"
#include "tests/support/window_fixture.h"
#include "ui/command_line.h"

namespace ruleweave::test {

namespace {

// Two records ended by CR LF. The widest texts are Name and Cups (4 half-width characters) and No
// and 12 (2), and those widths set the columns of kExampleTable.
const QByteArray kExample = "Name,No\r\nCups,12\r\n";
// One ━ spans two half-width characters, so the 4-wide column is ruled with ━━ and the 2-wide one
// with a single ━.
const QString kExampleTable = QStringLiteral("┏━━┳━┓\n┃Name┃No┃\n┣━━╋━┫\n┃Cups┃12┃\n┗━━┻━┛\n");
const QByteArray kSecond = "a,b\n";
// A one-character field still gets a whole ━, so its cell is padded with a space: "a" becomes "a
// ". A single record has no ┣━╋━┫ line under it.
const QString kSecondTable = QStringLiteral("┏━┳━┓\n┃a ┃b ┃\n┗━┻━┛\n");
// More fields than a record may hold: the text is rejected with a message.
const QByteArray kRejected = QByteArray(256, ',') + "\n";
// The caption with a file is this prefix and the file's display name; with no file yet it is plain
// "ruleweave", without the dash.
const QString kCaptionPrefix = QStringLiteral("ruleweave  -  ");

// Makes `folder` the current one for a while.
class CurrentFolder {
public:
    // parseCommandLine makes relative names absolute against the current folder, which is shared
    // by the whole process. The old folder is saved in the initializer, before the body changes
    // it.
    explicit CurrentFolder(const QString& folder) : m_before(QDir::currentPath()) {
        QDir::setCurrent(folder);
    }
    // Restoring in the destructor also covers a failed QCOMPARE or QVERIFY, which returns from the
    // test function early. Otherwise later tests would run in a fixture folder that may already be
    // gone.
    ~CurrentFolder() { QDir::setCurrent(m_before); }

private:
    QString m_before;
};

// Builds what a file manager offers: a list of file URLs and no text. The caller owns the result;
// the tests hold it in a unique_ptr that outlives the events pointing to it.
QMimeData* filesData(const QStringList& paths) {
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& path : paths) {
        urls.append(QUrl::fromLocalFile(path));
    }
    data->setUrls(urls);
    return data;
}

// Drags `data` onto `target` and drops it there, as a file manager does
// with a copy; true when every step was accepted.
bool dragAndDrop(QWidget* target, const QMimeData* data) {
    // A point near the top left corner, in the target's own coordinates, so that it lies inside
    // even a low widget such as the status bar.
    const QPoint point(5, 5);
    // Both copy and move are offered, so the target has to choose. The final check on dropAction
    // shows that it settled on the copy, after which the source keeps its file.
    QDragEnterEvent enter(point, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton,
                          Qt::NoModifier);
    // sendEvent delivers at once and does not take the event over, so the events can live on the
    // stack and their accepted flags can be read after the calls.
    QCoreApplication::sendEvent(target, &enter);
    QDragMoveEvent move(point, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(target, &move);
    // The drop is sent even if the enter or the move was refused, which a real drag would not do.
    // A test of refusal thus also shows that the drop handler itself converts nothing.
    QDropEvent drop(point, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    return enter.isAccepted() && move.isAccepted() && drop.isAccepted() &&
           drop.dropAction() == Qt::CopyAction;
}

}  // namespace

// Tests run in pairs where a _data slot exists: it fills a table, and the slot of the same name
// runs once for each row. Tests of the window build their own WindowFixture, hand files over
// through openFiles or dragAndDrop, and then compare the text area, the caption, fileName and the
// messages the fixture collected. The last test starts the built program as a separate process
// instead.
class FilesFromOutsideTest : public QObject {
    Q_OBJECT

private slots:
    void commandLine_data() {
        QTest::addColumn<QStringList>("arguments");
        // The enum travels as an int, so that QFETCH and QCOMPARE treat it as a plain number.
        QTest::addColumn<int>("action");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("unknownOption");
        using Action = CommandLine::Action;
        // Expected absolute names are built from the folder the test runs in, so the rows hold
        // wherever it is started.
        const QString here = QDir::currentPath() + QLatin1Char('/');
        QTest::newRow("nothing") << QStringList{} << int(Action::Run) << QStringList{} << QString();
        QTest::newRow("files, relative made absolute, in order")
            << QStringList{QStringLiteral("b.csv"), QStringLiteral("/tmp/a b.csv")}
            << int(Action::Run)
            << QStringList{here + QStringLiteral("b.csv"), QStringLiteral("/tmp/a b.csv")}
            << QString();
        // A file named before --help is still collected; only the action changes.
        QTest::newRow("help") << QStringList{QStringLiteral("x.csv"), QStringLiteral("--help")}
                              << int(Action::Help) << QStringList{here + QStringLiteral("x.csv")}
                              << QString();
        QTest::newRow("short help")
            << QStringList{QStringLiteral("-h")} << int(Action::Help) << QStringList{} << QString();
        // The order of the arguments does not decide: -h comes second here and still wins. With
        // the next rows the precedence is help, version, unknown option, run.
        QTest::newRow("help wins over version")
            << QStringList{QStringLiteral("--version"), QStringLiteral("-h")} << int(Action::Help)
            << QStringList{} << QString();
        // The unknown option is still recorded in unknownOption although the action is Version, so
        // callers have to go by action first.
        QTest::newRow("version wins over an unknown option")
            << QStringList{QStringLiteral("--bogus"), QStringLiteral("--version")}
            << int(Action::Version) << QStringList{} << QStringLiteral("--bogus");
        // Of several unknown options the first is kept: -x, not --y.
        QTest::newRow("unknown option")
            << QStringList{QStringLiteral("-x"), QStringLiteral("--y")}
            << int(Action::UnknownOption) << QStringList{} << QStringLiteral("-x");
        // A lone "-" becomes /dev/stdin on both sides of "--", and the "--" itself leaves no
        // entry: three arguments give two files.
        QTest::newRow("dash is standard input, also after --")
            << QStringList{QStringLiteral("-"), QStringLiteral("--"), QStringLiteral("-")}
            << int(Action::Run)
            << QStringList{QStringLiteral("/dev/stdin"), QStringLiteral("/dev/stdin")} << QString();
        // After "--" even a known option is a file name, and like other relative names it is made
        // absolute.
        QTest::newRow("after --, names only")
            << QStringList{QStringLiteral("--"), QStringLiteral("--help")} << int(Action::Run)
            << QStringList{here + QStringLiteral("--help")} << QString();
    }
    // Calls the parser without its second argument, as is done once QApplication has removed Qt's
    // own options.
    void commandLine() {
        QFETCH(QStringList, arguments);
        QFETCH(int, action);
        QFETCH(QStringList, files);
        QFETCH(QString, unknownOption);
        const CommandLine parsed = parseCommandLine(arguments);
        QCOMPARE(int(parsed.action), action);
        QCOMPARE(parsed.files, files);
        QCOMPARE(parsed.unknownOption, unknownOption);
    }

    // Before QApplication has taken Qt's options out, they and their values
    // are passed over, so that what is left is told without a display.
    void qtOptionsArePassedOverBeforeQt() {
        const QString here = QDir::currentPath() + QLatin1Char('/');
        // The list mixes the forms a Qt option can take: -style with its value in the next
        // argument, --platform with the value after "=", and -reverse with none. That leaves
        // a.csv, --bogus, and the -reverse after "--".
        const CommandLine parsed =
            parseCommandLine({QStringLiteral("-style"), QStringLiteral("fusion"),
                              QStringLiteral("--platform=offscreen"), QStringLiteral("-reverse"),
                              QStringLiteral("a.csv"), QStringLiteral("--bogus"),
                              QStringLiteral("--"), QStringLiteral("-reverse")},
                             QtOptions::Skipped);
        QCOMPARE(int(parsed.action), int(CommandLine::Action::UnknownOption));
        QCOMPARE(parsed.unknownOption, QStringLiteral("--bogus"));
        // If the value of -style were not passed over with it, "fusion" would turn up here as a
        // file. The second -reverse stays because it follows "--".
        QCOMPARE(parsed.files,
                 QStringList({here + QStringLiteral("a.csv"), here + QStringLiteral("-reverse")}));
        // Once Qt has taken its own out, a name like one of them is no option of ours.
        QCOMPARE(parseCommandLine({QStringLiteral("-reverse")}).unknownOption,
                 QStringLiteral("-reverse"));
    }

    // Each row gives LC_ALL, LC_MESSAGES and LANG, in falling order of precedence. A null
    // QByteArray() stands for a variable that is not set.
    void languageFollowsTheLocale_data() {
        QTest::addColumn<QByteArray>("lcAll");
        QTest::addColumn<QByteArray>("lcMessages");
        QTest::addColumn<QByteArray>("lang");
        QTest::addColumn<bool>("japanese");
        QTest::newRow("LANG ja") << QByteArray() << QByteArray() << QByteArray("ja_JP.UTF-8")
                                 << true;
        QTest::newRow("LANG C") << QByteArray() << QByteArray() << QByteArray("C") << false;
        QTest::newRow("nothing set") << QByteArray() << QByteArray() << QByteArray() << false;
        // LC_ALL=C overrides a Japanese LANG, so the answer is not Japanese.
        QTest::newRow("LC_ALL wins")
            << QByteArray("C") << QByteArray() << QByteArray("ja_JP.UTF-8") << false;
        QTest::newRow("LC_MESSAGES before LANG")
            << QByteArray() << QByteArray("ja_JP.UTF-8") << QByteArray("en_US.UTF-8") << true;
    }
    void languageFollowsTheLocale() {
        QFETCH(QByteArray, lcAll);
        QFETCH(QByteArray, lcMessages);
        QFETCH(QByteArray, lang);
        QFETCH(bool, japanese);
        // Turns a null array into a null pointer, which is how getenv reports an unset variable.
        // The other pointers stay valid because the fetched arrays live until the test returns.
        const auto given = [](const QByteArray& value) {
            return value.isNull() ? nullptr : value.constData();
        };
        QCOMPARE(languageOf(given(lcAll), given(lcMessages), given(lang)) == Language::Japanese,
                 japanese);
    }

    // "-" reads standard input, which the caption and the messages call 標準入力.
    void standardInputGoesByItsOwnName() {
        WindowFixture fixture;
        TF_Main& window = *fixture.window;
        // ends[0] is the reading end of the pipe and ends[1] the writing end.
        int ends[2];
        QCOMPARE(::pipe2(ends, O_CLOEXEC), 0);
        // The whole text is written before anyone reads. Its 257 bytes (256 commas and a line
        // feed) fit into the pipe's buffer, so the write does not block; a much larger text could
        // hang here.
        QCOMPARE(
            ::write(ends[1], kRejected.constData(), static_cast<std::size_t>(kRejected.size())),
            static_cast<ssize_t>(kRejected.size()));
        ::close(ends[1]);
        // The real standard input is kept aside and put back right after openFiles. No check
        // stands in between, since a failing one would return and leave the pipe in place for
        // later tests. The writing end is already closed, so the reader meets the end of input
        // instead of waiting.
        const int savedInput = ::dup(STDIN_FILENO);
        ::dup2(ends[0], STDIN_FILENO);
        ::close(ends[0]);

        // openFiles must have read the input by the time it returns, because descriptor 0 is
        // switched back on the next line.
        window.openFiles(parseCommandLine({QStringLiteral("-")}).files);

        ::dup2(savedInput, STDIN_FILENO);
        ::close(savedInput);
        QCOMPARE(window.windowTitle(), kCaptionPrefix + QStringLiteral("標準入力"));
        // 256 commas make 257 fields, and the text is rejected at field 256, the first beyond the
        // limit of 255. The message opens with 標準入力 where a named file would show its path.
        QCOMPARE(fixture.messages,
                 QStringList{QStringLiteral(
                     "標準入力\n\nこのファイルは処理できません。\n"
                     "カラム数がオーバーしました。\n"
                     "1 行目: 256 番目のフィールドが 1 レコードの上限 255 個を超えています。")});
    }

    // Each named file goes through the window as File > Open of it does:
    // caption, FileName, messages, each table added to the text area, and
    // the open dialog starting from the last one.
    void namedFilesAreConvertedInOrderAsOpenDoes() {
        WindowFixture fixture;
        TF_Main& window = *fixture.window;
        fixture.writeFile("first.csv", kExample);
        // writeFile returns the full path, which is what the caption and the messages are compared
        // with.
        const QString rejected = fixture.writeFile("rejected.csv", kRejected);
        const QString second = fixture.writeFile("second.csv", kSecond);
        // Must stand before the parsing: first.csv and second.csv are given as relative names and
        // resolve against this folder. rejected is already absolute and passes through unchanged.
        const CurrentFolder current(fixture.folder.path());
        const CommandLine commandLine =
            parseCommandLine({QStringLiteral("first.csv"), rejected, QStringLiteral("second.csv")});

        window.openFiles(commandLine.files);

        // The rejected file in the middle adds nothing and does not stop the run: the table of
        // second.csv follows that of first.csv directly.
        QCOMPARE(window.Memo1->toPlainText(), kExampleTable + kSecondTable);
        // The caption, fileName and the open dialog all end on the last file, not on the one that
        // was rejected.
        QCOMPARE(window.windowTitle(), kCaptionPrefix + second);
        QCOMPARE(window.fileName(), second);
        QCOMPARE(window.OpenDialog1.FileName, second);
        // Comparing the whole list also shows that the two good files raised no message.
        QCOMPARE(
            fixture.messages,
            QStringList{
                rejected +
                QStringLiteral(
                    "\n\nこのファイルは処理できません。\n"
                    "カラム数がオーバーしました。\n"
                    "1 行目: 256 番目のフィールドが 1 レコードの上限 255 個を超えています。")});
        QVERIFY(window.N3->isEnabled());
        // The busy state has to end even though one file of the run failed; while it lasts, drops
        // are refused.
        QVERIFY(!window.isBusy());
    }

    void aMissingNamedFileGetsTheOpenMessage() {
        WindowFixture fixture;
        const QString missing = fixture.path(QStringLiteral("missing.csv"));
        // The path is already absolute, so it goes to the window without the command line parser.
        fixture.window->openFiles({missing});
        // This message does not name the file, unlike the one for a rejected text.
        QCOMPARE(fixture.messages,
                 QStringList{QStringLiteral("指定されたファイルまたはディレクトリがない")});
        // The caption takes the name although the file could not be opened.
        QCOMPARE(fixture.window->windowTitle(), kCaptionPrefix + missing);
        QVERIFY(fixture.window->Memo1->toPlainText().isEmpty());
    }

    // A Shift_JIS name (表.csv) is no UTF-8: the file is opened by its bytes,
    // named on the command line or dropped, and shown with them escaped.
    void aNameThatIsNotUtf8IsOpenedByItsBytes_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("command line") << QStringLiteral("command line");
        QTest::newRow("dropped") << QStringLiteral("dropped");
    }
    void aNameThatIsNotUtf8IsOpenedByItsBytes() {
        QFETCH(QString, how);
        WindowFixture fixture;
        TF_Main& window = *fixture.window;
        const QByteArray folder = QFile::encodeName(fixture.folder.path());
        // In Shift_JIS 表 is the two bytes 95 5C. The first cannot stand alone in UTF-8, and the
        // second is the ASCII backslash.
        const QByteArray bytes = folder + "/\x95\x5c.csv";
        // The file is created with the system call because a plain QString path cannot carry the
        // byte 95. O_EXCL makes the test fail if the file already exists.
        const int file = ::open(bytes.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        QVERIFY(file >= 0);
        // Qt cannot name the file to remove it with its folder.
        const struct Removed {
            QByteArray path;
            // Locals are destroyed in reverse order, so this runs before the fixture's destructor
            // and its folder is empty by then. It also runs when a check fails early.
            ~Removed() { ::unlink(path.constData()); }
        } removed{bytes};
        QCOMPARE(::write(file, kExample.constData(), static_cast<std::size_t>(kExample.size())),
                 static_cast<ssize_t>(kExample.size()));
        ::close(file);
        if (how == QLatin1String("command line")) {
            const CurrentFolder current(fixture.folder.path());
            // decodeFileName turns the raw bytes into a QString that still remembers them; the
            // guard above makes the relative name resolve to the file just written.
            window.openFiles(parseCommandLine({decodeFileName("\x95\x5c.csv")}).files);
        } else {
            auto data = std::make_unique<QMimeData>();
            // The URL is put together from percent-encoded bytes, ending in /%95%5C.csv, because
            // QUrl::fromLocalFile would need the name as a QString. Slashes are left unencoded so
            // that they still separate folders.
            data->setUrls({QUrl::fromEncoded("file://" + bytes.toPercentEncoding("/"))});
            QVERIFY(dragAndDrop(&window, data.get()));
            // A drop is converted only from the event loop, whereas openFiles has finished when it
            // returns.
            QCoreApplication::processEvents();
        }
        QCOMPARE(window.Memo1->toPlainText(), kExampleTable);
        // The byte 95 is shown as the four characters \x95, while 5C is valid ASCII and is shown
        // as the backslash it is. The caption therefore ends in \x95\.csv.
        QCOMPARE(window.windowTitle(),
                 kCaptionPrefix + fixture.folder.path() + QStringLiteral("/\\x95\\.csv"));
        // The escaping is for display only: encoding fileName again gives back the exact bytes.
        QCOMPARE(encodeFileName(window.fileName()), bytes);
        QVERIFY(fixture.messages.isEmpty());
    }

    // Files dropped anywhere on the window are converted, once the drop is over.
    void droppedFilesAreConvertedInOrder_data() {
        QTest::addColumn<QString>("where");
        QTest::newRow("window") << QStringLiteral("window");
        QTest::newRow("text area") << QStringLiteral("text area");
        QTest::newRow("status bar") << QStringLiteral("status bar");
        QTest::newRow("web pane") << QStringLiteral("web pane");
    }
    void droppedFilesAreConvertedInOrder() {
        QFETCH(QString, where);
        WindowFixture fixture;
        TF_Main& window = *fixture.window;
        const QString first = fixture.writeFile("first.csv", kExample);
        const QString second = fixture.writeFile("second.csv", kSecond);
        // Events are sent straight to the chosen widget, without looking up what lies under the
        // point, so each row names its widget itself. For the text area that is the viewport, the
        // part of a scroll area that receives drops.
        QWidget* target = where == QLatin1String("window")      ? static_cast<QWidget*>(&window)
                          : where == QLatin1String("text area") ? window.Memo1->viewport()
                          : where == QLatin1String("status bar")
                              ? static_cast<QWidget*>(window.StatusBar1)
                              : window.CppWebBrowser1->widget();
        const std::unique_ptr<QMimeData> data(filesData({first, second}));

        QVERIFY(dragAndDrop(target, data.get()));
        // The drop itself converts nothing: the program that dragged is not kept waiting.
        QVERIFY(window.Memo1->toPlainText().isEmpty());
        // Lets the conversion that the drop put off run now; without this the text area would
        // still be empty below.
        QCoreApplication::processEvents();

        QCOMPARE(window.Memo1->toPlainText(), kExampleTable + kSecondTable);
        QCOMPARE(window.windowTitle(), kCaptionPrefix + second);
        QCOMPARE(window.fileName(), second);
        QVERIFY(fixture.messages.isEmpty());
    }

    void textDraggedIntoTheTextAreaIsInsertedAsText() {
        WindowFixture fixture;
        TF_Main& window = *fixture.window;
        window.Memo1->setPlainText(QStringLiteral("before "));
        // Moves the cursor behind the existing text, so that the drop starts from a known state.
        window.Memo1->moveCursor(QTextCursor::End);
        QMimeData data;
        data.setText(QStringLiteral("dragged,text"));

        QVERIFY(dragAndDrop(window.Memo1->viewport(), &data));
        QCoreApplication::processEvents();

        // Only contains is checked, because the text lands at the drop point and not necessarily
        // after "before ".
        QVERIFY(window.Memo1->toPlainText().contains(QStringLiteral("dragged,text")));
        // The caption without a file name shows that the text was not taken for a file to open.
        QCOMPARE(window.windowTitle(), QStringLiteral("ruleweave"));
    }

    // While a conversion runs (here: while its message box is up) a drop is
    // refused and converts nothing, then or later.
    void filesAreRefusedWhileAConversionRuns() {
        WindowFixture fixture;
        TF_Main& window = *fixture.window;
        const QString rejected = fixture.writeFile("rejected.csv", kRejected);
        const QString good = fixture.writeFile("good.csv", kExample);
        const std::unique_ptr<QMimeData> data(filesData({good}));
        // Stays empty unless the message handler gets as far as the drop, so "refused" and "never
        // tried" can be told apart.
        std::optional<bool> acceptedWhileBusy;
        fixture.onMessage = [&](const MessageBox::Request&) {
            // Inside the lambda a failing QVERIFY leaves only the lambda. acceptedWhileBusy then
            // stays empty, and the comparison after the conversion fails too.
            QVERIFY(window.isBusy());
            acceptedWhileBusy = dragAndDrop(window.Memo1->viewport(), data.get());
        };

        fixture.open(rejected);
        // Gives a conversion wrongly put off by the refused drop the chance to run, so that the
        // checks below would notice it.
        QCoreApplication::processEvents();

        QCOMPARE(acceptedWhileBusy, std::optional<bool>(false));
        QVERIFY(window.Memo1->toPlainText().isEmpty());
        QCOMPARE(window.fileName(), rejected);
        // One message, from rejected.csv; refusing the drop is silent.
        QCOMPARE(fixture.messages.size(), 1);

        // Once it is over, the same drop is taken.
        fixture.onMessage = {};
        QVERIFY(dragAndDrop(window.Memo1->viewport(), data.get()));
        QCoreApplication::processEvents();
        QCOMPARE(window.Memo1->toPlainText(), kExampleTable);
    }

    // A drag that offers only a move is refused: the file manager would
    // delete the file afterwards.
    void aMoveOnlyDragIsRefused() {
        WindowFixture fixture;
        const QString file = fixture.writeFile("first.csv", kExample);
        const std::unique_ptr<QMimeData> data(filesData({file}));
        // Built by hand because dragAndDrop offers a copy as well. The enter event is enough: a
        // drag refused there goes no further.
        QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction, data.get(), Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(fixture.window.get(), &enter);
        QVERIFY(!enter.isAccepted());
    }

    // The real program answers --help and --version with exit code 0, also
    // without any display, in Japanese under a Japanese locale, and ends at
    // an unknown option without a window or a display, in one line and with
    // exit code 2. Help that cannot be written (a full disk, a closed output)
    // is bad usage too.
    void theProgramPrintsItsHelpAndVersion_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("output");  // "/dev/full", "closed" or the pipe
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("error");
        // Only the first line of the help is given, since the output is compared by its beginning.
        const QString usage = QStringLiteral("Usage: ruleweave [FILE...]\n");
        const QString japaneseUsage = QStringLiteral("使い方: ruleweave [ファイル...]\n");
        // The version macro must be a string literal, as it is joined to its neighbours by the
        // preprocessor's rules for adjacent literals.
        const QString version = QStringLiteral("ruleweave " RULEWEAVE_VERSION "\n");
        const QString cannotWrite = QStringLiteral("ruleweave: cannot write: ");
        const QString c = QStringLiteral("C");
        const QString ja = QStringLiteral("ja_JP.UTF-8");
        QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << c << QString() << 0
                                << usage << QString();
        QTest::newRow("-h") << QStringList{QStringLiteral("-h")} << c << QString() << 0 << usage
                            << QString();
        QTest::newRow("--help in Japanese") << QStringList{QStringLiteral("--help")} << ja
                                            << QString() << 0 << japaneseUsage << QString();
        QTest::newRow("--version") << QStringList{QStringLiteral("--version")} << c << QString()
                                   << 0 << version << QString();
        QTest::newRow("--version in Japanese") << QStringList{QStringLiteral("--version")} << ja
                                               << QString() << 0 << version << QString();
        QTest::newRow("unknown option")
            << QStringList{QStringLiteral("--bogus")} << c << QString() << 2 << QString()
            << QStringLiteral("ruleweave: unknown option '--bogus' (usage: ruleweave --help)\n");
        // "-style fusion" and a.csv raise no complaint, so the option reported is -x.
        QTest::newRow("unknown option after Qt's")
            << QStringList{QStringLiteral("-style"), QStringLiteral("fusion"),
                           QStringLiteral("a.csv"), QStringLiteral("-x")}
            << c << QString() << 2 << QString()
            << QStringLiteral("ruleweave: unknown option '-x' (usage: ruleweave --help)\n");
        QTest::newRow("unknown option in Japanese")
            << QStringList{QStringLiteral("--bogus")} << ja << QString() << 2 << QString()
            << QStringLiteral(
                   "ruleweave: 不明なオプション '--bogus' です (使い方は ruleweave --help)\n");
        // Writing to /dev/full fails with "no space left", so the failure can be had without
        // filling a disk. The C locale keeps the system's error text in English.
        QTest::newRow("--help into a full disk")
            << QStringList{QStringLiteral("--help")} << c << QStringLiteral("/dev/full") << 2
            << QString() << cannotWrite + QStringLiteral("No space left on device\n");
        // Only the start of the message is expected here; the system's reason after it is left
        // open.
        QTest::newRow("--version into a closed output")
            << QStringList{QStringLiteral("--version")} << c << QStringLiteral("closed") << 2
            << QString() << cannotWrite;
    }
    void theProgramPrintsItsHelpAndVersion() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, lang);
        QFETCH(QString, output);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, error);
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // No display of any kind.
        for (const char* name :
             {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LC_ALL", "LC_MESSAGES"}) {
            // LC_ALL and LC_MESSAGES go along with the display variables because they would
            // override the LANG that each row sets.
            environment.remove(QString::fromLatin1(name));
        }
        environment.insert(QStringLiteral("LANG"), lang);
        program.setProcessEnvironment(environment);
        if (output == QLatin1String("closed")) {
            // The shell closes standard output with >&- before the program starts. $0 is the
            // program and "$@" its arguments, quoted so that they arrive unchanged; exec replaces
            // the shell, so the exit code is the program's own.
            program.start(
                QStringLiteral("/bin/sh"),
                QStringList{QStringLiteral("-c"), QStringLiteral("exec \"$0\" \"$@\" >&-"),
                            QStringLiteral(RULEWEAVE_EXECUTABLE)} +
                    arguments);
        } else {
            // With an empty output QProcess keeps its pipe, which is read below. With a file there
            // is nothing to read back, so those rows expect an empty out.
            if (!output.isEmpty()) {
                program.setStandardOutputFile(output);
            }
            program.start(QStringLiteral(RULEWEAVE_EXECUTABLE), arguments);
        }
        // Also false when the program could not be started at all; the minute is a limit for a
        // hang.
        QVERIFY(program.waitForFinished(60000));
        // Checked before the exit code, which means nothing after a crash.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), exitCode);
        const QString printed = QString::fromUtf8(program.readAllStandardOutput());
        const QString complaint = QString::fromUtf8(program.readAllStandardError());
        if (out.isEmpty()) {
            QCOMPARE(printed, QString());
        } else {
            QVERIFY2(printed.startsWith(out), qPrintable(printed));
        }
        // The help names the settings file: this build's copy keeps it beside itself.
        if (out.startsWith(QStringLiteral("Usage"))) {
            // Only the English help is checked for this line: the Japanese one begins with 使い方 and
            // does not enter the branch.
            const QString beside = QFileInfo(QStringLiteral(RULEWEAVE_EXECUTABLE))
                                       .dir()
                                       .filePath(QStringLiteral("ruleweave.INI"));
            // The line feed after the path makes sure that the whole path was matched and not just
            // the start of a longer one.
            QVERIFY2(printed.contains(QStringLiteral("The settings file of this copy: ") + beside +
                                      QLatin1Char('\n')),
                     qPrintable(printed));
        }
        // A usage error is one whole line.
        if (exitCode == 2 && output.isEmpty()) {
            // Rows with a pipe know the full text of the error, so it is compared exactly. The
            // rows where writing fails are compared by their start and by having a single line
            // feed.
            QCOMPARE(complaint, error);
        } else if (!error.isEmpty()) {
            QVERIFY2(complaint.startsWith(error) && complaint.count(QLatin1Char('\n')) == 1,
                     qPrintable(complaint));
        }
    }
};

}  // namespace ruleweave::test

// Supplies a main that creates a QApplication, which the widgets need, and runs the slots. The moc
// file is included below because the Q_OBJECT class is declared in this source and not in a
// header.
QTEST_MAIN(ruleweave::test::FilesFromOutsideTest)
#include "files_from_outside_test.moc"
