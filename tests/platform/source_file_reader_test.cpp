// Regular files read for the window: never further than they were long when
// opened, and never with the window kept waiting on a read.
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>

#include "platform/source_file_reader.h"

namespace ruleweave::test {

namespace {

// A read that waits until released, as one on a hung file system does.
class HeldRead {
public:
    SourceFileReader::ReadAt readAt() {
        return [this](int fd, char* into, std::size_t count, off_t offset) {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_waiting = true;
            m_changed.wait(lock, [this] { return m_released; });
            return ::pread(fd, into, count, offset);
        };
    }
    void release() {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }
    bool waiting() {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_waiting;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_released = false;
    bool m_waiting = false;
};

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

    // Another program keeps appending while the file is read (each read
    // here first appends more than it reads): the text is the file as it
    // was when it was opened.
    void aFileThatGrowsIsReadAsItWasWhenOpened() {
        QTemporaryDir folder;
        const QByteArray start(1 << 20, 'a');
        const QString path = writtenFile(folder, start);
        const int appender = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND);
        QVERIFY(appender >= 0);
        int reads = 0;
        ReaderFixture fixture(
            std::chrono::seconds(5), [&](int fd, char* into, std::size_t count, off_t offset) {
                const std::string more(2 * count, 'b');
                [[maybe_unused]] const ssize_t added = ::write(appender, more.data(), more.size());
                ++reads;
                return ::pread(fd, into, count, offset);
            });

        const LoadResult loaded = fixture.load(path);
        ::close(appender);

        QVERIFY(loaded.ok());
        QCOMPARE(fixture.text().size(), start.size() + 1);
        QVERIFY(fixture.text().find('b') == std::string::npos);
        QVERIFY(reads <= 5);
    }

    // A read that never returns: the window answers meanwhile, with its
    // text area out of use, and the file is given up on after the silence
    // limit, as a silent stream is.
    void aHungReadLeavesTheWindowAnsweringAndIsGivenUp() {
        QTemporaryDir folder;
        const auto held = std::make_shared<HeldRead>();
        ReaderFixture fixture(std::chrono::milliseconds(300),
                              [held](int fd, char* into, std::size_t count, off_t offset) {
                                  return held->readAt()(fd, into, count, offset);
                              });
        bool answered = false;
        QTimer::singleShot(50, &fixture.window,
                           [&] { answered = held->waiting() && !fixture.textArea->isEnabled(); });
        QElapsedTimer reading;
        reading.start();

        const LoadResult loaded = fixture.load(writtenFile(folder, "a,b\n"));

        const qint64 elapsed = reading.elapsed();
        held->release();
        QVERIFY(answered);
        QCOMPARE(loaded.error, FileError::TextTooLong);
        QVERIFY2(elapsed >= 250 && elapsed < 5000, QByteArray::number(elapsed).constData());
        QVERIFY(fixture.textArea->isEnabled());
        QVERIFY(!fixture.state.SourceText);
    }

    // Closing the window while a read hangs ends the reading at once, and
    // the window closes once the caller has let go.
    void closingTheWindowEndsAHungRead() {
        QTemporaryDir folder;
        const auto held = std::make_shared<HeldRead>();
        ReaderFixture fixture(std::chrono::minutes(1),
                              [held](int fd, char* into, std::size_t count, off_t offset) {
                                  return held->readAt()(fd, into, count, offset);
                              });
        fixture.window.show();
        bool refusedAtOnce = false;
        QTimer::singleShot(50, &fixture.window, [&] { refusedAtOnce = !fixture.window.close(); });
        QElapsedTimer reading;
        reading.start();

        const LoadResult loaded = fixture.load(writtenFile(folder, "a,b\n"));

        const qint64 elapsed = reading.elapsed();
        held->release();
        QVERIFY(refusedAtOnce);
        QCOMPARE(loaded.systemError, ECANCELED);
        QVERIFY(fixture.reader->closeRequested());
        QVERIFY2(elapsed < 5000, QByteArray::number(elapsed).constData());
        QTRY_VERIFY(!fixture.window.isVisible());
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
