// Regular files read for the window: never further than they were long when
// opened, and never with the window kept waiting on a read.
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <time.h>

#include <chrono>
#include <cstring>

#include "platform/source_file_reader.h"
#include "tests/support/unprivileged.h"

namespace ruleweave::test {

namespace {

// Reads that take `delay` each, as on a slow network share.
SourceFileReader::ReadAt slowReads(std::chrono::milliseconds delay) {
    return [delay](int fd, char* into, std::size_t count, off_t offset) {
        const timespec wait{delay.count() / 1000, (delay.count() % 1000) * 1000000};
        ::nanosleep(&wait, nullptr);
        return ::pread(fd, into, count, offset);
    };
}

// A window with its text area, and a reader for it.
struct ReaderFixture {
    explicit ReaderFixture(std::chrono::milliseconds silence, SourceFileReader::ReadAt readAt = {})
        : textArea(new QPlainTextEdit(&window)),
          reader(new SourceFileReader(&window, textArea, silence, std::move(readAt))) {}

    LoadResult load(const QString& path) {
        state.FileName = QFile::encodeName(path).toStdString();
        return reader->load(state, InputEncoding::Auto, false);
    }
    std::string text() const {
        return state.SourceText ? std::string(state.SourceText.get()) : std::string("(none)");
    }

    QWidget window;
    QPlainTextEdit* textArea;
    SourceFileReader* reader;
    ConversionState state;
};

QString writtenFile(const QTemporaryDir& folder, const QByteArray& bytes) {
    const QString path = folder.filePath(QStringLiteral("source.csv"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

}  // namespace

class SourceFileReaderTest : public QObject {
    Q_OBJECT

private slots:
    void aRegularFileIsReadWhole_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("lines") << QByteArray("a,b\r\n1,2\r\n") << QByteArray("a,b\r\n1,2\r\n");
        QTest::newRow("no last line feed") << QByteArray("a,b") << QByteArray("a,b\n");
        QTest::newRow("cut at a NUL") << QByteArray("a,b\n\0c,d\n", 9) << QByteArray("a,b\n");
        QTest::newRow("empty") << QByteArray() << QByteArray("\n");
        QTest::newRow("more than a read step")
            << QByteArray(700000, 'x') << QByteArray(700000, 'x') + "\n";
    }
    void aRegularFileIsReadWhole() {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, text);
        QTemporaryDir folder;
        ReaderFixture fixture(std::chrono::seconds(5));
        QVERIFY(fixture.load(writtenFile(folder, bytes)).ok());
        QCOMPARE(QByteArray::fromStdString(fixture.text()), text);
    }

    // A regular file longer than a stream may be is read to its end, as the
    // loader reads it: the largest table the limits take is far longer.
    void aRegularFileLongerThanAStreamIsReadWhole() {
        QTemporaryDir folder;
        QByteArray bytes(static_cast<int>(kStreamTextLimit) + 4096, 'x');
        bytes += "\na,b\n";
        ReaderFixture fixture(std::chrono::seconds(5));
        QVERIFY(fixture.load(writtenFile(folder, bytes)).ok());
        QCOMPARE(fixture.text().size(), std::size_t(bytes.size()));
        QCOMPARE(fixture.text().substr(fixture.text().size() - 4), std::string("a,b\n"));
    }

    // A FIFO is a stream: held to a stream's length, and refused past it.
    void aStreamLongerThanAStreamMayBeIsRefused() {
        QTemporaryDir folder;
        const QByteArray fifo = QFile::encodeName(folder.filePath(QStringLiteral("fifo")));
        QVERIFY(::mkfifo(fifo.constData(), 0600) == 0);
        const pid_t writer = ::fork();
        if (writer == 0) {
            const int out = ::open(fifo.constData(), O_WRONLY);
            static char block[1 << 16];
            std::memset(block, 'x', sizeof block);
            for (std::size_t sent = 0; sent <= kStreamTextLimit; sent += sizeof block) {
                if (::write(out, block, sizeof block) < 0) {
                    ::_exit(0);
                }
            }
            ::_exit(0);
        }
        ReaderFixture fixture(std::chrono::seconds(5));
        const LoadResult loaded = fixture.load(QFile::decodeName(fifo));
        ::kill(writer, SIGKILL);
        ::waitpid(writer, nullptr, 0);
        QCOMPARE(loaded.error, FileError::TextTooLong);
    }

    // Another program keeps appending while the file is read (each read
    // here first appends more than it reads): the text is the file as it
    // was when it was opened.
    void aFileThatGrowsIsReadAsItWasWhenOpened() {
        QTemporaryDir folder;
        const QByteArray start(1 << 20, 'a');
        const QString path = writtenFile(folder, start);
        const QByteArray name = QFile::encodeName(path);
        ReaderFixture fixture(
            std::chrono::seconds(5), [name](int fd, char* into, std::size_t count, off_t offset) {
                static char more[128 * 1024];
                std::memset(more, 'b', sizeof more);
                const int appender = ::open(name.constData(), O_WRONLY | O_APPEND);
                [[maybe_unused]] const ssize_t added = ::write(appender, more, sizeof more);
                ::close(appender);
                return ::pread(fd, into, count, offset);
            });

        const LoadResult loaded = fixture.load(path);

        QVERIFY(loaded.ok());
        QCOMPARE(fixture.text().size(), std::size_t(start.size()) + 1);
        QVERIFY(fixture.text().find('b') == std::string::npos);
        QVERIFY(QFileInfo(path).size() > start.size());
    }

    // Reads that take far longer than the silence limit: the window answers
    // meanwhile, with its text area out of use, and the file is given up on
    // after the limit, as a silent stream is.
    void aSlowReadLeavesTheWindowAnsweringAndIsGivenUp() {
        QTemporaryDir folder;
        ReaderFixture fixture(std::chrono::milliseconds(300), slowReads(std::chrono::seconds(3)));
        bool answered = false;
        QTimer::singleShot(50, &fixture.window, [&] { answered = !fixture.textArea->isEnabled(); });
        QElapsedTimer reading;
        reading.start();

        const LoadResult loaded = fixture.load(writtenFile(folder, "a,b\n"));

        const qint64 elapsed = reading.elapsed();
        QVERIFY(answered);
        QCOMPARE(loaded.error, FileError::TextTooLong);
        QVERIFY2(elapsed >= 250 && elapsed < 2000, QByteArray::number(elapsed).constData());
        QVERIFY(fixture.textArea->isEnabled());
        QVERIFY(!fixture.state.SourceText);
    }

    // Closing the window while a read is slow ends the reading at once, and
    // the window closes once the caller has let go.
    void closingTheWindowEndsASlowRead() {
        QTemporaryDir folder;
        ReaderFixture fixture(std::chrono::minutes(1), slowReads(std::chrono::seconds(3)));
        fixture.window.show();
        bool refusedAtOnce = false;
        QTimer::singleShot(50, &fixture.window, [&] { refusedAtOnce = !fixture.window.close(); });
        QElapsedTimer reading;
        reading.start();

        const LoadResult loaded = fixture.load(writtenFile(folder, "a,b\n"));

        const qint64 elapsed = reading.elapsed();
        QVERIFY(refusedAtOnce);
        QCOMPARE(loaded.systemError, ECANCELED);
        QVERIFY(fixture.reader->closeRequested());
        QVERIFY2(elapsed < 2000, QByteArray::number(elapsed).constData());
        QTRY_VERIFY(!fixture.window.isVisible());
    }

    // Slow reads that each come within the limit are read to the end.
    void slowReadsThatKeepComingAreReadToTheEnd() {
        QTemporaryDir folder;
        ReaderFixture fixture(std::chrono::milliseconds(1000),
                              slowReads(std::chrono::milliseconds(300)));
        const LoadResult loaded = fixture.load(writtenFile(folder, QByteArray(200000, 'x')));
        QVERIFY(loaded.ok());
        QCOMPARE(fixture.text().size(), std::size_t(200001));
    }

    // Where no process may be started (a user at the limit of processes),
    // the file is read all the same, as the loader reads it.
    void withoutAProcessToSpareTheFileIsReadHere() {
        QTemporaryDir folder;
        QVERIFY(QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                         QFile::ExeOwner | QFile::ReadOther |
                                                         QFile::ExeOther));
        const QString path = writtenFile(folder, "a,b\n1,2\n");
        const int outcome = runUnprivileged([&] {
            const rlimit none{0, 0};
            if (::setrlimit(RLIMIT_NPROC, &none) != 0 || ::fork() >= 0) {
                return false;
            }
            ReaderFixture fixture(std::chrono::seconds(5));
            return fixture.load(path).ok() && fixture.text() == "a,b\n1,2\n";
        });
        QCOMPARE(outcome, kCheckHeld);
    }

    void aFailedReadSaysWhy() {
        QTemporaryDir folder;
        ReaderFixture fixture(std::chrono::seconds(5), [](int, char*, std::size_t, off_t) {
            errno = EIO;
            return ssize_t{-1};
        });
        const LoadResult loaded = fixture.load(writtenFile(folder, "a,b\n"));
        QCOMPARE(loaded.error, FileError::Unreported);
        QCOMPARE(loaded.systemError, EIO);
    }
};

}  // namespace ruleweave::test

QTEST_MAIN(ruleweave::test::SourceFileReaderTest)
#include "source_file_reader_test.moc"
