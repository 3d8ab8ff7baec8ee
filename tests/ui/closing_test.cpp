// Closing the window asks about hand edits; the signals that ask a program
// to end end it as 終了 does, without a question.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <csignal>

#include "core/cp932.h"
#include "platform/memo.h"
#include "platform/termination_signals.h"
#include "tests/support/window_fixture.h"

namespace ruleweave::test {

namespace {

// Opened in this process by the window's own command, and written beside the copied program as
// table.csv for the child process to open.
const QByteArray kTable = "a,b\n1,2\n";
const QString kQuestion = QStringLiteral("変更を保存しますか?");

// Whether process `pid` has a handler of its own for `signal`.
bool catches(qint64 pid, int signal) {
    // Signals are numbered from 1 and the kernel's SigCgt mask holds signal n in bit n - 1, in
    // hexadecimal. SIGTERM is 15, so its bit is 1 << 14, or 0x4000; SIGHUP is 1, so its bit is
    // 0x1.
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    // A process that is already gone has no status file; that counts as not catching, so a caller
    // that polls goes on until its timeout.
    if (!status.open(QIODevice::ReadOnly)) {
        return false;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:")) {
            bool ok = false;
            // Skips the seven characters of "SigCgt:" and the white space after them. The shift
            // below is done on an unsigned 64-bit one to match the width of the mask.
            const qulonglong mask = line.mid(7).trimmed().toULongLong(&ok, 16);
            return ok && (mask & (1ull << (signal - 1))) != 0;
        }
    }
    return false;
}

}  // namespace

// The first test and the last run in this process or a child according to what they check: the
// window's question is answered through a WindowFixture, while the exit status and the files left
// behind need a program that really ends.
class ClosingTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // A closed window must not end the event loops of the tests after it.
        QApplication::setQuitOnLastWindowClosed(false);
    }

    // What the text area holds decides whether closing asks; the answer
    // whether it closes. `edits`: what happens before closing, in order.
    void closingAsksOnlyForHandEdits_data() {
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<MessageBox::Result>("answer");
        QTest::addColumn<QString>("saveTo");  // the save dialog's answer, "" cancels it
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("closes");
        using R = MessageBox::Result;
        const QStringList typed{"open", "type"};
        // Rows that expect no question still answer Cancel, so a question asked by mistake would
        // also keep the window open and fail the "closes" column.
        QTest::newRow("conversions only")
            << QStringList{"open", "open"} << R::Cancel << "" << false << true;
        QTest::newRow("nothing at all") << QStringList{} << R::Cancel << "" << false << true;
        QTest::newRow("typed, cancel") << typed << R::Cancel << "" << true << false;
        QTest::newRow("typed, don't save") << typed << R::Discard << "" << true << true;
        QTest::newRow("typed, save") << typed << R::Save << "saved.txt" << true << true;
        QTest::newRow("typed, save cancelled") << typed << R::Save << "" << true << false;
        // No folder "missing" exists in the fixture's folder, so the write cannot succeed and the
        // window has to stay open with its text.
        QTest::newRow("typed, save fails")
            << typed << R::Save << "missing/saved.txt" << true << false;
        QTest::newRow("typed, then a conversion")
            << QStringList{"type", "open"} << R::Discard << "" << true << true;
        QTest::newRow("pasted") << QStringList{"paste"} << R::Cancel << "" << true << false;
        QTest::newRow("typed and saved")
            << QStringList{"open", "type", "save"} << R::Cancel << "" << false << true;
        // Differs from the row "typed, then a conversion" by the save in between: once the typed
        // text is saved, a later conversion gives no reason to ask.
        QTest::newRow("saved, then a conversion")
            << QStringList{"type", "save", "open"} << R::Cancel << "" << false << true;
        QTest::newRow("typed, all deleted")
            << QStringList{"type", "delete all"} << R::Cancel << "" << false << true;
    }
    void closingAsksOnlyForHandEdits() {
        QFETCH(QStringList, edits);
        QFETCH(MessageBox::Result, answer);
        QFETCH(QString, saveTo);
        QFETCH(bool, asked);
        QFETCH(bool, closes);
        WindowFixture fixture;
        TF_Main& window = *fixture.window;
        const QString csv = fixture.writeFile(QStringLiteral("table.csv"), kTable);
        for (const QString& edit : edits) {
            if (edit == QLatin1String("open")) {
                fixture.open(csv);
            } else if (edit == QLatin1String("type")) {
                // With a table already opened, the typing goes after it instead of into its first
                // line.
                window.Memo1->moveCursor(QTextCursor::End);
                QTest::keyClicks(window.Memo1, QStringLiteral("memo"));
            } else if (edit == QLatin1String("paste")) {
                QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
                window.N14Click();
            } else if (edit == QLatin1String("save")) {
                // Another name than the "saved.txt" of the closing step, so that the file checked
                // at the end can only come from the save made on closing.
                fixture.save(fixture.path(QStringLiteral("before.txt")));
            } else if (edit == QLatin1String("delete all")) {
                window.N10Click();
                window.N11Click();
            }
        }
        // Drops whatever boxes the edits raised, so that the checks below see only those of
        // closing. The row's answer is set after the edits for the same reason: until then boxes
        // get the fixture's default, Ok.
        fixture.messages.clear();
        fixture.requests.clear();
        fixture.answer = answer;
        // Replaces the responder that fixture.save may have installed during the edits, which
        // would otherwise answer with before.txt again.
        SaveDialog::setResponder([&](const QString&) {
            return saveTo.isEmpty() ? std::nullopt : std::optional<QString>(fixture.path(saveTo));
        });
        const QString before = window.Memo1->toPlainText();

        window.show();
        // close() returns false when the window refuses its close event, which is how a cancelled
        // question shows here.
        QCOMPARE(window.close(), closes);

        QCOMPARE(fixture.requests.isEmpty(), !asked);
        if (asked) {
            // Only the first box is compared, which leaves room for a further one, as when the
            // save fails.
            QCOMPARE(fixture.requests[0].text, kQuestion);
            QCOMPARE(fixture.requests[0].buttons, MessageBox::Buttons::SaveDiscardCancel);
        }
        QCOMPARE(window.Memo1->toPlainText(), before);
        if (saveTo == QLatin1String("saved.txt")) {
            // The fixture owns the window, so its text can still be read after closing. The file
            // must hold that text in code page 932 with CR LF line ends.
            QCOMPARE(WindowFixture::readFile(fixture.path(saveTo)),
                     QByteArray::fromStdString(
                         utf8ToCp932(window.Memo1->textWithCrLf().toStdString()).bytes));
        }
    }

    // 終了 asks as closing does: cancelled, the program goes on.
    void exitAsksAndACancelKeepsTheProgram() {
        WindowFixture fixture;
        TF_Main& window = *fixture.window;
        QTest::keyClicks(window.Memo1, QStringLiteral("memo"));
        fixture.answer = MessageBox::Result::Cancel;
        // The 1 tells this exit from an ordinary quit, which gives 0, and the timer keeps exec()
        // from running on without end.
        QTimer::singleShot(0, &window, [] { QCoreApplication::exit(1); });
        window.N5Click();
        // The event loop was not ended: it runs, until ended here.
        QCOMPARE(QCoreApplication::exec(), 1);
        QCOMPARE(fixture.messages, QStringList{kQuestion});
    }

    // A signal ends the program without the question, hand edits or not,
    // and the settings are written as the windows go.
    void aSignalAsksNothingAboutHandEdits() {
        auto fixture = std::make_unique<WindowFixture>();
        TF_Main& window = *fixture->window;
        // Copied now, because the window is destroyed before the file is read.
        const QString settings = window.settingsPath();
        QTest::keyClicks(window.Memo1, QStringLiteral("memo"));
        // Without hand edits the missing question would prove nothing.
        QVERIFY(window.Memo1->holdsHandEdits());
        const TerminationSignals ending;
        connect(&ending, &TerminationSignals::received, &window, &TF_Main::endWithoutQuestion);
        // Raised from inside the event loop, once the handler and the connection are in place; by
        // default SIGTERM would kill the test program.
        QTimer::singleShot(0, &window, [] { std::raise(SIGTERM); });

        QCOMPARE(QCoreApplication::exec(), 0);

        QVERIFY(fixture->requests.isEmpty());
        // Only the window goes; the fixture stays, since its temporary folder holds the settings
        // file and its responder would record a late question.
        fixture->window.reset();
        QVERIFY(fixture->requests.isEmpty());
        QVERIFY(WindowFixture::readFile(settings).contains("[Form]"));
    }

    // The program as installed, in a folder of its own, keeps its settings
    // beside itself; asked to end by a signal (while the box about a missing
    // file waits, too), it writes them, leaves no temporary file and ends
    // normally.
    void aSignalEndsTheProgramAsExitDoes_data() {
        QTest::addColumn<int>("signal");
        QTest::addColumn<QString>("file");
        QTest::newRow("SIGTERM") << int(SIGTERM) << "table.csv";
        QTest::newRow("SIGINT") << int(SIGINT) << "table.csv";
        QTest::newRow("SIGHUP") << int(SIGHUP) << "table.csv";
        // No file of this name is written, and nobody answers the box in the child.
        QTest::newRow("SIGTERM over a message box") << int(SIGTERM) << "missing.csv";
    }
    void aSignalEndsTheProgramAsExitDoes() {
        QFETCH(int, signal);
        QFETCH(QString, file);
        QTemporaryDir folder;
        const QString program = folder.filePath(QStringLiteral("ruleweave"));
        QVERIFY(QFile::copy(QStringLiteral(RULEWEAVE_EXECUTABLE), program));
        QFile table(folder.filePath(QStringLiteral("table.csv")));
        QVERIFY(table.open(QIODevice::WriteOnly));
        table.write(kTable);
        table.close();
        QFile settings(folder.filePath(QStringLiteral("ruleweave.INI")));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write("[Attribute]\r\nLineType=3\r\n");
        settings.close();

        QProcess running;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        running.setProcessEnvironment(environment);
        running.start(program, {folder.filePath(file)});
        QVERIFY(running.waitForStarted());
        // A signal sent before the program has its handler would kill it by default action, and
        // the exit status would be CrashExit.
        QVERIFY(QTest::qWaitFor([&] { return catches(running.processId(), signal); }, 20000));
        ::kill(static_cast<pid_t>(running.processId()), signal);
        QVERIFY(running.waitForFinished(20000));

        QCOMPARE(running.exitStatus(), QProcess::NormalExit);
        QCOMPARE(running.exitCode(), 0);
        QVERIFY(settings.open(QIODevice::ReadOnly));
        const QByteArray written = settings.readAll();
        // The file written above has no [Form] section, so this one comes from the program, while
        // LineType=3 must survive from the old file.
        QVERIFY2(written.contains("[Form]\r\nTop="), written.constData());
        QVERIFY(written.contains("LineType=3\r\n"));
        // The whole listing is compared, hidden files included, so any leftover fails. table.csv
        // is there in every row, even the one that opens missing.csv.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{"ruleweave", "ruleweave.INI", "table.csv"}));
    }
};

}  // namespace ruleweave::test

QTEST_MAIN(ruleweave::test::ClosingTest)
#include "closing_test.moc"
