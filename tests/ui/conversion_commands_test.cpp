/*
 * Drives the main window's open, import and save commands end to end and checks what the user
 * would see: the drawn table, caption, message texts, enabled items, cursors and saved bytes. A
 * test builds its own WindowFixture, sets Conversion.LineType or the clipboard where it matters,
 * runs a command, then compares the window with literal expected text. Dialogs and message boxes
 * are answered by responders or by the fixture's onMessage hook, which also lets a test look at
 * the window in the middle of a conversion. The clipboard is shared by the whole process, so it is
 * emptied before each test. verifyIdle closes many tests, since a conversion must hand the window
 * back however it ends.
 */
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QtTest>

#include <stdexcept>

#include <qpa/qwindowsysteminterface.h>

#include "core/cp932.h"
#include "platform/memo.h"
#include "platform/screen_cursor.h"
#include "tests/support/modal_script.h"
#include "tests/support/unprivileged.h"
#include "tests/support/window_fixture.h"

namespace ruleweave::test {

namespace {

const QByteArray kExample = "Name,No\r\nCups,12\r\n";
// The heavy and light line characters take two bytes in Shift_JIS and two columns on screen, so
// "Name" (4) needs two of them and "No" (2) needs one. kType4 rules with one-column characters and
// needs four and two hyphens for the same fields.
const QString kType1 = QStringLiteral("┏━━┳━┓\n┃Name┃No┃\n┣━━╋━┫\n┃Cups┃12┃\n┗━━┻━┛\n");
const QString kType2 = QStringLiteral("┌──┬─┐\n│Name│No│\n├──┼─┤\n│Cups│12│\n└──┴─┘\n");
const QString kType3 = QStringLiteral("┏━━┯━┓\n┃Name│No┃\n┠──┼─┨\n┃Cups│12┃\n┗━━┷━┛\n");
const QString kType4 = QStringLiteral("+----+--+\n|Name|No|\n+----+--+\n|Cups|12|\n+----+--+\n");

// Gives the bytes a saved file should hold, so that literals written in UTF-8 can be compared with
// what the save command writes.
QByteArray inCodePage932(const QString& text) {
    return QByteArray::fromStdString(utf8ToCp932(text.toStdString()).bytes);
}

// The cursor the window system shows over `window`: the application's
// override where there is one, otherwise the window's own.
Qt::CursorShape pointerOver(const QWindow* window) {
    const QCursor* everywhere = QGuiApplication::overrideCursor();
    return everywhere != nullptr ? everywhere->shape() : window->cursor().shape();
}

// Every piece of the busy state is back to normal.
void verifyIdle(const TF_Main& window) {
    // A QVERIFY that fails in a helper returns from the helper only: the calling test is marked as
    // failed but runs on.
    QVERIFY(!window.isBusy());
    for (QAction* item : window.topLevelItems()) {
        QVERIFY(item->isEnabled());
    }
    QVERIFY(window.ToolBar1->isEnabled());
    QCOMPARE(ScreenCursor::current(), ScreenCursor::Shape::Default);
    QVERIFY(window.Memo1->isEnabled());
}

// The order of the list is part of the check: expected lists are compared position by position.
// After a refused or missing file only the third entry, N14, is expected to be true.
QList<bool> editItemStates(const TF_Main& window) {
    return {window.N9->isEnabled(), window.N8->isEnabled(), window.N14->isEnabled(),
            window.N10->isEnabled(), window.N11->isEnabled()};
}

const QString kCaptionPrefix = QStringLiteral("ruleweave  -  ");

// What the clipboard holds after a copy of `kind`: "picture", "urls" (a URL
// list alone), "files" (local files with their URLs as text too), "gnome"
// (files as GNOME Files copies them), "text and link" (text beside a web link).
QMimeData* clipboardContent(const QString& kind) {
    // Has no parent: callers pass it straight to QClipboard::setMimeData, which takes ownership. A
    // kind that matches no branch gives an empty object.
    auto* data = new QMimeData;
    // Only a URL is built from this path; nothing here creates or opens the file.
    const QList<QUrl> files{QUrl::fromLocalFile(QStringLiteral("/tmp/data.csv"))};
    if (kind == QLatin1String("picture")) {
        // A new QImage holds uninitialised pixels until it is filled.
        QImage image(2, 2, QImage::Format_RGB32);
        image.fill(Qt::blue);
        data->setImageData(image);
    } else if (kind == QLatin1String("urls")) {
        data->setUrls(files);
    } else if (kind == QLatin1String("files")) {
        data->setUrls(files);
        data->setText(files.first().toString());
    } else if (kind == QLatin1String("gnome")) {
        data->setData(QStringLiteral("x-special/gnome-copied-files"), "copy\nfile:///tmp/data.csv");
        // Here the text is a bare path, while the "files" kind carries the full file URL as text;
        // both forms have to be recognised as copied files.
        data->setText(QStringLiteral("/tmp/data.csv"));
    } else if (kind == QLatin1String("text and link")) {
        data->setUrls({QUrl(QStringLiteral("https://example.org/a,b"))});
        data->setText(QStringLiteral("https://example.org/a,b"));
    }
    return data;
}

}  // namespace

// Qt Test runs each private slot as a test; a slot ending in _data fills the rows for the slot of
// the same name, which then runs once per row.
class ConversionCommandsTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test and every data row, so no text from an earlier one is left to import.
    // The "empty clipboard" row depends on it.
    void init() { QGuiApplication::clipboard()->clear(); }

    void openConvertsInEveryLineType_data() {
        QTest::addColumn<int>("lineType");
        QTest::addColumn<QString>("table");
        QTest::newRow("heavy") << 1 << kType1;
        QTest::newRow("light") << 2 << kType2;
        QTest::newRow("heavy outer, light inner") << 3 << kType3;
        QTest::newRow("ASCII") << 4 << kType4;
    }
    void openConvertsInEveryLineType() {
        QFETCH(int, lineType);
        QFETCH(QString, table);
        WindowFixture fixture;
        TF_Main& window = *fixture.window;
        // Has to be set before the file is opened, because the table is drawn during the open.
        window.Conversion.LineType = lineType;
        const QString file = fixture.writeFile("example.csv", kExample);

        fixture.open(file);

        QCOMPARE(window.Memo1->toPlainText(), table);
        QCOMPARE(window.windowTitle(), kCaptionPrefix + file);
        QCOMPARE(window.fileName(), file);
        QVERIFY(window.N3->isEnabled());
        QCOMPARE(editItemStates(window), QList<bool>({true, true, true, true, true}));
        QVERIFY(fixture.messages.isEmpty());
        verifyIdle(window);
        // The source text is held for the length of a conversion only; once it is over, nothing
        // may be left set.
        QVERIFY(!window.Conversion.SourceText);

        // Saved from an empty text area: exactly the table's lines, each with CR LF.
        const QString saved = fixture.path("table.txt");
        fixture.save(saved);
        QByteArray expected = inCodePage932(table);
        // Replacing after the encoding is sound because 0x0A never occurs as the second byte of a
        // Shift_JIS character. The table ends in a line break, so the file ends in CR LF too.
        expected.replace("\n", "\r\n");
        QCOMPARE(WindowFixture::readFile(saved), expected);
    }

    void theTextAreaKeepsTheFocusThroughAConversion() {
        WindowFixture fixture;
        TF_Main& window = *fixture.window;
        window.show();
        // hasFocus() is true only in the active window, so the test has to wait for activation
        // before it sets the focus.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.Memo1->setFocus();
        QVERIFY(window.Memo1->hasFocus());
        fixture.open(fixture.writeFile("example.csv", kExample));
        // Qt takes the focus away from a widget that is disabled, so a conversion that disables
        // the text area for a while has to put the focus back.
        QVERIFY(window.Memo1->hasFocus());
    }

    void openSetsTheFilterAndCancelChangesNothing() {
        WindowFixture fixture;
        TF_Main& window = *fixture.window;
        window.Memo1->setPlainText("kept");
        QString filterShown;
        // An empty optional stands for a cancelled dialog. The responder also records the filter
        // string, which holds pairs of description and pattern separated by bars.
        OpenDialog::setResponder([&](const QString& filter) {
            filterShown = filter;
            return std::optional<QString>();
        });
        window.N1Click();
        QCOMPARE(filterShown, QStringLiteral("CSVファイル|*.csv|全てのファイル|*.*"));
        // The caption is still the bare program name, because no file was chosen.
        QCOMPARE(window.windowTitle(), QString("ruleweave"));
        QCOMPARE(window.Memo1->toPlainText(), QString("kept"));
        QVERIFY(!window.N3->isEnabled());
        QVERIFY(window.fileName().isEmpty());
    }

    void aSecondTableFollowsTheFirst() {
        WindowFixture fixture;
        TF_Main& window = *fixture.window;
        window.Conversion.LineType = 4;
        fixture.open(fixture.writeFile("first.csv", "a\n"));
        const QString second = fixture.writeFile("second.csv", "b\n");
        fixture.open(second);
        // Each one-field file draws three lines. The first table ends in a line break, so the
        // second starts directly below it with no blank line between, and the caption follows the
        // latest file.
        QCOMPARE(window.Memo1->toPlainText(), QString("+-+\n|a|\n+-+\n+-+\n|b|\n+-+\n"));
        QCOMPARE(window.windowTitle(), kCaptionPrefix + second);
    }

    // A table of many batches of lines, some of them long, is one undo step:
    // undoing it gives back the text before it.
    void aLongTableIsUndoneInOneStep() {
        WindowFixture fixture;
        TF_Main& window = *fixture.window;
        window.Conversion.LineType = 4;
        window.Memo1->setPlainText("note\n");
        QByteArray big;
        for (int record = 0; record < 3000; ++record) {
            // Records 0, 500, 1000 and so on up to 2500 get a last field of 200 characters, so six
            // long records are spread among short ones.
            big += "row," + QByteArray::number(record) + "," +
                   QByteArray(record % 500 == 0 ? 200 : 1, 'x') + "\n";
        }
        fixture.open(fixture.writeFile("big.csv", big));
        // One line for the note, then 3000 records with a rule above each and one below the last,
        // 6001 lines, which makes 6002. The empty position after the final line break is not
        // counted.
        QCOMPARE(window.Memo1->lineCount(), 1 + 2 * 3000 + 1);
        window.Memo1->undo();
        QCOMPARE(window.Memo1->toPlainText(), QString("note\n"));
    }

    void typedTextWithoutLineBreakGetsOneBeforeTheTable() {
        WindowFixture fixture;
        TF_Main& window = *fixture.window;
        window.Conversion.LineType = 4;
        window.Memo1->setPlainText("note");
        fixture.open(fixture.writeFile("t.csv", "a"));
        // A break is put between the note and the table, or the first rule would continue the
        // note's line. The last rule ends without a break, just as the note did.
        QCOMPARE(window.Memo1->toPlainText(), QString("note\n+-+\n|a|\n+-+"));
        const QString saved = fixture.path("t.txt");
        fixture.save(saved);
        // Saving adds no line break of its own: CR LF stands between lines only, and the file ends
        // right after the last rule.
        QCOMPARE(WindowFixture::readFile(saved), QByteArray("note\r\n+-+\r\n|a|\r\n+-+"));
    }

    void fileErrorsShowTheirMessageWhileBusy_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing file")
            << "missing.csv" << QStringLiteral("指定されたファイルまたはディレクトリがない");
        QTest::newRow("missing folder")
            << "nowhere/x.csv" << QStringLiteral("指定されたファイルまたはディレクトリがない");
        QTest::newRow("directory") << "folder" << QStringLiteral("アクセスは許可されていない");
    }
    void fileErrorsShowTheirMessageWhileBusy() {
        QFETCH(QString, name);
        QFETCH(QString, message);
        WindowFixture fixture;
        TF_Main& window = *fixture.window;
        // Needed by the "directory" row, which tries to open this folder as if it were a file.
        QDir(fixture.folder.path()).mkdir("folder");
        window.Memo1->setPlainText("kept");
        bool busyDuringMessage = false;
        // The state has to be sampled while the message is up; by the time open() returns, the
        // window is idle again and the check would come too late.
        fixture.onMessage = [&](const MessageBox::Request&) {
            busyDuringMessage =
                window.isBusy() && ScreenCursor::current() == ScreenCursor::Shape::HourGlass;
        };
        const QString path = fixture.path(name);

        fixture.open(path);

        QCOMPARE(fixture.messages, QStringList{message});
        QVERIFY(busyDuringMessage);
        // The caption takes the path even though nothing could be read from it, while the text
        // area and N3 stay as they were.
        QCOMPARE(window.windowTitle(), kCaptionPrefix + path);
        QCOMPARE(window.Memo1->toPlainText(), QString("kept"));
        QVERIFY(!window.N3->isEnabled());
        QCOMPARE(editItemStates(window), QList<bool>({false, false, true, false, false}));
        verifyIdle(window);
    }

    // Permission bits do not refuse root: an unprivileged child opens the file.
    void unreadableFileIsRefused() {
        WindowFixture fixture;
        const QString file = fixture.writeFile("secret.csv", "a\n");
        // Others may pass through the folder, so the refusal comes from the permissions of the
        // file itself and not from the path leading to it.
        QFile::setPermissions(fixture.folder.path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                  QFileDevice::ExeOwner | QFileDevice::ExeOther);
        QFile::setPermissions(file, QFileDevice::WriteOwner);
        // What happens in the child does not reach this process, so the checks are made inside the
        // lambda and only their result comes back.
        const int outcome = runUnprivileged([&] {
            fixture.open(file);
            return fixture.messages == QStringList{QStringLiteral("アクセスは許可されていない")} &&
                   !fixture.window->isBusy();
        });
        QCOMPARE(outcome, kCheckHeld);
    }

    // An error escaping a conversion, here from the message box shown in the
    // middle of it, still gives the window back before it goes on.
    void anErrorInAConversionLeavesTheBusyState_data() {
        QTest::addColumn<QByteArray>("contents");
        QTest::newRow("file error") << QByteArray();
        // 256 commas separate 257 fields, more than the 255 a record may have, so this row fails
        // after the file was read, whereas the other fails on opening it.
        QTest::newRow("rejected text") << QByteArray(256, ',');
    }
    void anErrorInAConversionLeavesTheBusyState() {
        QFETCH(QByteArray, contents);
        WindowFixture fixture;
        TF_Main& window = *fixture.window;
        // Empty contents select a path where no file was written.
        const QString file = contents.isEmpty() ? fixture.path("missing.csv")
                                                : fixture.writeFile("wide.csv", contents);
        bool busyDuringMessage = false;
        fixture.onMessage = [&](const MessageBox::Request&) {
            // Recorded before the throw, since nothing after it in the hook runs.
            busyDuringMessage = window.isBusy();
            throw std::runtime_error("no box today");
        };
        bool thrown = false;
        try {
            fixture.open(file);
        } catch (const std::runtime_error&) {
            thrown = true;
        }
        QVERIFY(thrown);
        QVERIFY(busyDuringMessage);
        verifyIdle(window);
        // The error must release the source text as well, not only the busy state.
        QVERIFY(!window.Conversion.SourceText);
    }

    void rejectedTextNamesTheFileAndStillEnablesSave() {
        WindowFixture fixture;
        TF_Main& window = *fixture.window;
        const QString file = fixture.writeFile("wide.csv", QByteArray(256, ',') + "\n");

        fixture.open(file);

        // The 256 commas make 257 fields, but the message names the 256th, the first one past the
        // limit. The full path comes first, then a blank line and the reason.
        QCOMPARE(
            fixture.messages,
            QStringList{
                file +
                QStringLiteral(
                    "\n\nこのファイルは処理できません。\n"
                    "カラム数がオーバーしました。\n"
                    "1 行目: 256 番目のフィールドが 1 レコードの上限 255 個を超えています。")});
        QVERIFY(window.Memo1->toPlainText().isEmpty());
        // Unlike a file that cannot be opened, a file that was read and then rejected enables N3,
        // even with an empty text area.
        QVERIFY(window.N3->isEnabled());
        QCOMPARE(editItemStates(window), QList<bool>({false, false, true, false, false}));
        verifyIdle(window);

        const QString saved = fixture.path("empty.txt");
        fixture.save(saved);
        // Existence is checked separately, because empty contents alone say little about whether a
        // file was written.
        QVERIFY(QFile::exists(saved));
        QCOMPARE(WindowFixture::readFile(saved), QByteArray());
    }

    void lineTypeOutsideTheRangeDrawsNothing() {
        WindowFixture fixture;
        TF_Main& window = *fixture.window;
        // The types that draw something are 1 to 4. With 5, a conversion ends without a table and
        // without a message, though an opened file still gets into the caption.
        window.Conversion.LineType = 5;
        const QString file = fixture.writeFile("example.csv", kExample);
        fixture.open(file);
        QVERIFY(window.Memo1->toPlainText().isEmpty());
        QVERIFY(fixture.messages.isEmpty());
        QVERIFY(!window.N3->isEnabled());
        QCOMPARE(window.windowTitle(), kCaptionPrefix + file);
        verifyIdle(window);
        QVERIFY(!window.Conversion.SourceText);

        // An import that draws nothing leaves the caption alone: it keeps the file's name instead
        // of changing to "from Clip Board".
        QGuiApplication::clipboard()->setText("a,b");
        window.N13Click();
        QVERIFY(window.Memo1->toPlainText().isEmpty());
        QCOMPARE(window.windowTitle(), kCaptionPrefix + file);
    }

    void importConvertsTheClipboardText() {
        WindowFixture fixture;
        TF_Main& window = *fixture.window;
        const QString file = fixture.writeFile("example.csv", kExample);
        fixture.open(file);
        // Tables are added below existing text, so the area is emptied to let the import be
        // compared with kType1 alone. The line type was not set, so this also checks that type 1
        // is the default.
        window.Memo1->clear();
        QGuiApplication::clipboard()->setText(QString::fromUtf8(kExample));

        window.N13Click();

        QCOMPARE(window.Memo1->toPlainText(), kType1);
        QCOMPARE(window.windowTitle(), QStringLiteral("ruleweave  -  from Clip Board"));
        // An import changes the caption but not the remembered file name.
        QCOMPARE(window.fileName(), file);
        verifyIdle(window);
    }

    // The hourglass is the busy window's: while the message box a conversion
    // shows is open, the pointer over the box is the arrow, and over the
    // window behind it still the hourglass, also where the pointer rested on
    // the text area (its own cursor the I-beam) when the box came up.
    void pointerOverAMessageBoxIsTheArrow() {
        WindowFixture fixture;
        TF_Main& window = *fixture.window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QPoint onText = window.Memo1->viewport()->mapTo(&window, QPoint(5, 5));
        // Simulates the pointer entering over the text area, so that Qt gives the window that
        // widget's cursor. Synchronous delivery has the event handled before the next line reads
        // the cursor.
        QWindowSystemInterface::handleEnterEvent<QWindowSystemInterface::SynchronousDelivery>(
            window.windowHandle(), onText, window.mapToGlobal(onText));
        QCOMPARE(pointerOver(window.windowHandle()), Qt::IBeamCursor);
        // Without a responder a real QMessageBox opens, which scriptModal then passes to the
        // second lambda.
        MessageBox::setResponder({});
        // Start values that match neither expected shape, so the test fails if the cursors were
        // never read.
        Qt::CursorShape overBox = Qt::BlankCursor;
        Qt::CursorShape overWindow = Qt::BlankCursor;

        QVERIFY(scriptModal<QMessageBox>(
            [&] { fixture.open(fixture.path(QStringLiteral("missing.csv"))); },
            [&](QMessageBox& box) {
                QVERIFY(window.isBusy());
                overBox = pointerOver(box.windowHandle());
                overWindow = pointerOver(window.windowHandle());
                // Closes the box; until then the open command waits inside it. The shapes are
                // compared only afterwards, so a wrong cursor cannot keep the box open.
                box.accept();
            }));

        QCOMPARE(overBox, Qt::ArrowCursor);
        QCOMPARE(overWindow, Qt::WaitCursor);
        verifyIdle(window);
    }

    // Text stays text when a web link comes with it.
    void importTakesTextBesideAWebLink() {
        WindowFixture fixture;
        TF_Main& window = *fixture.window;
        QGuiApplication::clipboard()->setMimeData(
            clipboardContent(QStringLiteral("text and link")));

        window.N13Click();

        QVERIFY(fixture.messages.isEmpty());
        // With two-column rules a field is padded to an even width: the link has 21 characters and
        // gets one space, "b" gets one as well.
        QVERIFY(
            window.Memo1->toPlainText().contains(QStringLiteral("┃https://example.org/a ┃b ┃")));
        QCOMPARE(window.windowTitle(), QStringLiteral("ruleweave  -  from Clip Board"));
    }

    // Only plain text counts: files copied in a file manager (which may add
    // their URLs as text), a URL list or a picture hold no clipboard text.
    void importWithoutClipboardTextLeavesTheBusyStateFirst_data() {
        QTest::addColumn<QString>("content");
        // A null string means that the clipboard stays as init() left it.
        QTest::newRow("empty clipboard") << QString();
        QTest::newRow("only a picture") << QStringLiteral("picture");
        QTest::newRow("only a URL list") << QStringLiteral("urls");
        QTest::newRow("files with their URLs as text") << QStringLiteral("files");
        QTest::newRow("files copied in GNOME Files") << QStringLiteral("gnome");
    }
    void importWithoutClipboardTextLeavesTheBusyStateFirst() {
        QFETCH(QString, content);
        WindowFixture fixture;
        TF_Main& window = *fixture.window;
        if (!content.isEmpty()) {
            QGuiApplication::clipboard()->setMimeData(clipboardContent(content));
        }
        window.Memo1->setPlainText("kept");
        bool idleDuringMessage = false;
        fixture.onMessage = [&](const MessageBox::Request&) {
            // The reverse of a file error, whose message appears while the window is busy: here
            // the items, toolbar and cursor must be back before the message is shown.
            idleDuringMessage = !window.isBusy() && window.ToolBar1->isEnabled() &&
                                ScreenCursor::current() == ScreenCursor::Shape::Default;
        };

        window.N13Click();

        QCOMPARE(fixture.messages,
                 QStringList{QStringLiteral("クリップボードにテキストデータがありません。")});
        QVERIFY(idleDuringMessage);
        // With no text to convert, the caption is not changed to "from Clip Board".
        QCOMPARE(window.windowTitle(), QString("ruleweave"));
        QCOMPARE(window.Memo1->toPlainText(), QString("kept"));
        QVERIFY(!window.N3->isEnabled());
        verifyIdle(window);
    }

    // After the fixed message, one line says where the text broke which
    // limit; a field's length counts Shift_JIS bytes, whatever the file's
    // encoding.
    void theRefusalSaysWhere_data() {
        QTest::addColumn<bool>("quoted");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("message");
        const QString general = QStringLiteral("\n\nこのファイルは処理できません。\n");
        // The long field is the second one of the third record, which is what the message has to
        // point at.
        QTest::newRow("a field of 300 bytes")
            << false << "a,b\nc,d\ne," + QByteArray(300, 'x') + "\n"
            << general + QStringLiteral(
                             "3 行目 2 番目のフィールド: Shift_JIS で 300 バイトあり、"
                             "1 フィールドの上限 255 バイトを超えています。");
        // Each kanji takes three bytes in UTF-8 and two in Shift_JIS: the file holds 450 bytes for
        // the field, yet the message must say 300.
        QTest::newRow("150 kanji in UTF-8")
            << false << "a\n" + QStringLiteral("漢").repeated(150).toUtf8() + "\n"
            << general + QStringLiteral(
                             "2 行目 1 番目のフィールド: Shift_JIS で 300 バイトあり、"
                             "1 フィールドの上限 255 バイトを超えています。");
        // 255 commas make exactly 256 fields, one more than allowed.
        QTest::newRow("256 fields")
            << false << "a,b\n" + QByteArray(255, ',') + "\n"
            << general + QStringLiteral(
                             "カラム数がオーバーしました。\n"
                             "2 行目: 256 番目のフィールドが 1 レコードの上限 255 "
                             "個を超えています。");
        // The smallest count that is refused: 4999 records are the limit, and the 5000th is the
        // one named.
        QTest::newRow("5000 records")
            << false << QByteArray("a\n").repeated(5000)
            << general + QStringLiteral(
                             "レコード行数がオーバーしました。\n"
                             "5000 行目: 5000 件目のレコードが上限の 4999 "
                             "件を超えています。");
        // The open quote swallows the rest of the text, but the message names the field where it
        // was opened, not the end of the file.
        QTest::newRow("a quote never closed")
            << true << QByteArray("a,b\nc,\"d\ne,f\n")
            << general +
                   QStringLiteral("2 行目 2 番目のフィールド: 開いた引用符が閉じられていません。");
    }
    void theRefusalSaysWhere() {
        QFETCH(bool, quoted);
        QFETCH(QByteArray, text);
        QFETCH(QString, message);
        WindowFixture fixture;
        // Must come before the open, as the setting has to be in force when the text is split into
        // fields.
        if (quoted) {
            fixture.window->Quoted1->trigger();
        }
        const QString file = fixture.writeFile("refused.csv", text);
        fixture.open(file);
        QCOMPARE(fixture.messages, QStringList{file + message});
    }

    void importRejectionNamesTheClipboard() {
        WindowFixture fixture;
        // One byte over the limit, each ASCII character counting as one. The message starts with
        // the word for clipboard where an opened file would have its path.
        QGuiApplication::clipboard()->setText(QString(256, QLatin1Char('x')));
        fixture.window->N13Click();
        QCOMPARE(fixture.messages, QStringList{QStringLiteral(
                                       "クリップボード\n\nこのファイルは処理できません。\n"
                                       "1 行目 1 番目のフィールド: Shift_JIS で 256 バイトあり、1 "
                                       "フィールドの上限 255 バイトを超えています。")});
    }

    void saveAsksBeforeWritingCharactersShiftJisCannotHold() {
        WindowFixture fixture;
        TF_Main& window = *fixture.window;
        window.Memo1->setPlainText(QStringLiteral("abc\nx☃y"));
        const QString saved = fixture.path("snow.txt");

        fixture.answer = MessageBox::Result::Cancel;
        fixture.save(saved);
        QCOMPARE(fixture.requests.size(), 1);
        // Refers into the fixture's list, so it is used only before the next save, which may add a
        // request and move the elements. The size is checked first because index 0 needs an entry.
        const MessageBox::Request& question = fixture.requests[0];
        QVERIFY(question.text.contains(QStringLiteral("2 行目")));
        QVERIFY(question.text.contains(QStringLiteral("☃")));
        QCOMPARE(question.buttons, MessageBox::Buttons::OkCancel);
        QCOMPARE(question.icon, MessageBox::Icon::Warning);
        // Cancel must be answered before the file is touched: not even an empty one may appear.
        QVERIFY(!QFile::exists(saved));

        fixture.answer = MessageBox::Result::Ok;
        fixture.save(saved);
        // After OK the character is written as a question mark and the rest is saved unchanged.
        QCOMPARE(WindowFixture::readFile(saved), QByteArray("abc\r\nx?y"));
    }

    void saveReportsAFileThatCannotBeCreated() {
        WindowFixture fixture;
        TF_Main& window = *fixture.window;
        window.Memo1->setPlainText("abc");
        const QString saved = fixture.path("missing-folder/t.txt");
        fixture.save(saved);
        QCOMPARE(fixture.requests.size(), 1);
        // Only the path is looked for, so the remaining wording of the message is free to change.
        QVERIFY(fixture.requests[0].text.contains(saved));
        QCOMPARE(fixture.requests[0].buttons, MessageBox::Buttons::Ok);
        QCOMPARE(fixture.requests[0].icon, MessageBox::Icon::Error);
        QCOMPARE(window.Memo1->toPlainText(), QString("abc"));
    }

    void saveOverwritesWithoutAsking() {
        WindowFixture fixture;
        TF_Main& window = *fixture.window;
        // The old contents are longer than the new text, so a file that was not cut to its new
        // length would show the leftover.
        const QString saved = fixture.writeFile("old.txt", "old contents that are longer");
        window.Memo1->setPlainText("new");
        fixture.save(saved);
        QVERIFY(fixture.messages.isEmpty());
        QCOMPARE(WindowFixture::readFile(saved), QByteArray("new"));
    }

    // While the table is output, the events that arrive reach nothing: the
    // commands' keys, the toolbar, closing, typing.
    void commandsAndInputWaitWhileATableIsOutput() {
        WindowFixture fixture;
        TF_Main& window = *fixture.window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QByteArray big;
        for (int record = 0; record < 3000; ++record) {
            big += "row," + QByteArray::number(record) + ",東京\n";
        }
        const QString file = fixture.writeFile("big.csv", big);
        int dialogsShown = 0;
        // Counts both kinds of dialog. Opening the window's one file accounts for a single call,
        // so a Ctrl+O or Ctrl+S that got through would raise the count.
        OpenDialog::setResponder([&](const QString&) {
            ++dialogsShown;
            return std::optional<QString>(file);
        });
        SaveDialog::setResponder([&](const QString&) {
            ++dialogsShown;
            return std::optional<QString>();
        });
        ScriptedBrowser* const browser = fixture.browser;
        int eventsDuringOutput = 0;
        // Starts as true so that the test also fails if close() is never tried; afterwards it
        // holds the answer of the latest attempt.
        bool closed = true;
        QTimer poke;
        // A zero interval fires whenever the event loop gets a turn, so the timer runs inside the
        // conversion, each time it lets events through.
        poke.setInterval(0);
        connect(&poke, &QTimer::timeout, &window, [&] {
            // While the file is read, closing ends the reading: that has tests of its own.
            if (!window.isBusy() || window.Memo1->lineCount() == 0) {
                return;
            }
            ++eventsDuringOutput;
            // The toolbar click below must not add a call to the browser, so the count from before
            // it is kept.
            const qsizetype navigations = browser->calls.size();
            QTest::keyClick(&window, Qt::Key_O, Qt::ControlModifier);
            QTest::keyClick(&window, Qt::Key_I, Qt::ControlModifier);
            QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
            // Would type a small "z", a letter that occurs nowhere in the table's data, so finding
            // one later proves that typing got through.
            QTest::keyClick(window.Memo1, Qt::Key_Z);
            QTest::mouseClick(window.ToolButton4, Qt::LeftButton);
            QCOMPARE(browser->calls.size(), navigations);
            closed = window.close();
        });
        poke.start();

        window.N1Click();
        poke.stop();

        // Without this the test could pass with no event ever sent during the output.
        QVERIFY(eventsDuringOutput > 0);
        QCOMPARE(dialogsShown, 1);
        QVERIFY(!closed);
        QVERIFY(window.isVisible());
        QCOMPARE(window.Memo1->lineCount(), 2 * 3000 + 1);
        QVERIFY(!window.Memo1->toPlainText().contains(QLatin1Char('z')));
        verifyIdle(window);
        // The refusal to close lasts only as long as the output; an idle window closes as usual.
        QVERIFY(window.close());
    }
};

}  // namespace ruleweave::test

// Supplies main() with a QApplication and runs the class. The .moc file is included below because
// a Q_OBJECT class defined in a source file needs its generated code in the same unit.
QTEST_MAIN(ruleweave::test::ConversionCommandsTest)
#include "conversion_commands_test.moc"
