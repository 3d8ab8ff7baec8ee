#include "core/source_loading.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <thread>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "tests/support/core_support.h"
#include "tests/support/temp_dir.h"
#include "tests/support/unprivileged.h"

namespace ruleweave::test {
namespace {

namespace fs = std::filesystem;

const std::string kBom = "\xef\xbb\xbf";

std::string sourceOf(const ConversionState& state) {
    return state.SourceText ? std::string(state.SourceText.get()) : "<null>";
}

struct SourceCase {
    const char* name;
    std::string bytes;
    InputEncoding encoding;
    std::string expected;
};

class LoadSourceFileTable : public ::testing::TestWithParam<SourceCase> {
protected:
    TempDir dir;
};

// The file's bytes up to the first NUL, decoded as asked, ending in exactly one line feed.
TEST_P(LoadSourceFileTable, GivesTheSourceText) {
    const SourceCase& c = GetParam();
    ConversionState state;
    state.FileName = dir.write("input.csv", c.bytes).string();
    const LoadResult result = LoadSourceFile(state, c.encoding);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(sourceOf(state), c.expected);
}

const std::string kShiftJisSample = "\x95\x5c,\xb6\xc5";  // 表,ｶﾅ (second byte of 表 is '\')

INSTANTIATE_TEST_SUITE_P(
    Cases, LoadSourceFileTable,
    ::testing::Values(
        SourceCase{"EmptyFile", "", InputEncoding::Auto, "\n"},
        SourceCase{"NoFinalLineFeed", "a,b\nc", InputEncoding::Auto, "a,b\nc\n"},
        SourceCase{"FinalLineFeedKept", "a\n", InputEncoding::Auto, "a\n"},
        SourceCase{"CrLfKept", "a\r\nb\r\n", InputEncoding::Auto, "a\r\nb\r\n"},
        SourceCase{"CarriageReturnBesideALineFeedIsKept", "a\r\nb\r", InputEncoding::Auto,
                   "a\r\nb\r\n"},
        // With no line feed at all, CR alone ends the lines (a classic Mac export).
        SourceCase{"CarriageReturnsAloneEndTheLines", "Name,No\rCups,12\rMugs,3\r",
                   InputEncoding::Auto, "Name,No\nCups,12\nMugs,3\n"},
        SourceCase{"FinalCarriageReturnAlone", "a\r", InputEncoding::Auto, "a\n"},
        SourceCase{"CarriageReturnsAloneBeforeTheNul", std::string("a\rb\0\n", 5),
                   InputEncoding::Auto, "a\nb\n"},
        SourceCase{"CarriageReturnsAloneInUtf8", "表\rｶﾅ", InputEncoding::Auto,
                   "\x95\x5c\n\xb6\xc5\n"},
        SourceCase{"CutAtFirstNul", std::string("ab\0cd\n", 6), InputEncoding::Auto, "ab\n"},
        SourceCase{"NulAfterLineFeed", std::string("ab\n\0cd", 6), InputEncoding::Auto, "ab\n"},
        SourceCase{"NulFirst", std::string("\0ab\n", 4), InputEncoding::Auto, "\n"},
        SourceCase{"ShiftJisUnchanged", kShiftJisSample, InputEncoding::Auto,
                   kShiftJisSample + "\n"},
        SourceCase{"Utf8Converted", "表,ｶﾅ\n", InputEncoding::Auto, kShiftJisSample + "\n"},
        SourceCase{"Utf8BomStripped", kBom + "表\r\n", InputEncoding::Auto, "\x95\x5c\r\n"},
        SourceCase{"AsciiAfterBom", kBom + "a,b", InputEncoding::Auto, "a,b\n"},
        SourceCase{"BomOnly", kBom, InputEncoding::Auto, "\n"},
        SourceCase{"UnencodableBecomesQuestionMark", "a😀b€\n", InputEncoding::Auto, "a?b?\n"},
        // Shift_JIS half-width katakana that happen to be valid UTF-8 keep their bytes.
        SourceCase{"ShiftJisKatakanaThatIsValidUtf8", "ID,\xc3\xa8\n1,\xc4\xb3\n",
                   InputEncoding::Auto, "ID,\xc3\xa8\n1,\xc4\xb3\n"},
        SourceCase{"Utf8TwoByteHeldByCodePage932", "Temp,25°C\n", InputEncoding::Auto,
                   "Temp,25\x81\x8b"
                   "C\n"},
        SourceCase{"BomBeforeBrokenUtf8", kBom + "a\x82,b\n", InputEncoding::Auto, "a?,b\n"},
        SourceCase{"ForcedUtf8OnValidKatakanaBytes", "ID,\xc3\xa8\n", InputEncoding::Utf8,
                   "ID,?\n"},
        // One stray byte makes the whole text Shift_JIS; that one is a lone lead byte.
        SourceCase{"InvalidUtf8TakenAsShiftJis", "\xc3\xa9\x82\n", InputEncoding::Auto,
                   "\xc3\xa9?\n"},
        SourceCase{"ForcedShiftJisKeepsUtf8Bytes", "\xc3\xa9\n", InputEncoding::ShiftJis,
                   "\xc3\xa9\n"},
        SourceCase{"ForcedUtf8", kBom + "ｱ", InputEncoding::Utf8, "\xb1\n"},
        SourceCase{"ForcedUtf8BrokenBeforeLineFeed", "a\xe3\x81\nb,c\n", InputEncoding::Utf8,
                   "a?\nb,c\n"},
        // A lead byte whose next byte cannot end a character stands alone as
        // "?"; the byte after it keeps its meaning.
        SourceCase{"LoneLeadByteBeforeComma", "ab\x84,x\n", InputEncoding::Auto, "ab?,x\n"},
        SourceCase{"LoneLeadBytesBeforeTabQuoteAndLineEnds", "\x84\t\xe0\"\x9f\r\n\xfc\n",
                   InputEncoding::ShiftJis, "?\t?\"?\r\n?\n"},
        SourceCase{"LoneLeadByteAtTheEnd", "a,\x84", InputEncoding::Auto, "a,?\n"},
        SourceCase{"LoneLeadByteBeforeTheNul", std::string("a\x84\0,", 4), InputEncoding::Auto,
                   "a?\n"},
        // An unassigned pair is its lead byte alone, as the conversion to Unicode reads it.
        SourceCase{"UnassignedPairsAreLoneLeadBytes", "a\x85\x84,\x85\x40\n",
                   InputEncoding::ShiftJis, "a??,?@\n"},
        // Pairs are read in order: a lead byte that ends a pair is no lead byte.
        SourceCase{"TrailBytesAtTheEdgesOfTheirRanges",
                   "\x81\x40\x9f\x7e\xe0\x80\xfc\x4b\x81\x81\x81\x7f\x81\xfd\x81\x3f\n",
                   InputEncoding::ShiftJis,
                   "\x81\x40\x9f\x7e\xe0\x80\xfc\x4b\x81\x81?\x7f?\xfd?\x3f\n"}),
    [](const auto& info) { return std::string(info.param.name); });

class LoadSourceFileErrors : public ::testing::Test {
protected:
    LoadResult load(const fs::path& path) {
        state.FileName = path.string();
        state.SourceText = sourceBuffer("left over\n");
        return LoadSourceFile(state);
    }

    TempDir dir;
    ConversionState state;
};

TEST_F(LoadSourceFileErrors, MissingFile) {
    const LoadResult result = load(dir.path() / "missing.csv");
    EXPECT_EQ(result.error, FileError::NoSuchFile);
    EXPECT_EQ(result.systemError, ENOENT);
    EXPECT_STREQ(fileErrorMessage(result.error), "指定されたファイルまたはディレクトリがない");
    EXPECT_EQ(state.SourceText, nullptr);
}

TEST_F(LoadSourceFileErrors, MissingFolderOnThePath) {
    const fs::path file = dir.write("plain.csv", "a\n");
    EXPECT_EQ(load(file / "inner.csv").error, FileError::NoSuchFile);
    EXPECT_EQ(load(dir.path() / "nowhere" / "a.csv").error, FileError::NoSuchFile);
    EXPECT_EQ(load("").error, FileError::NoSuchFile);
}

TEST_F(LoadSourceFileErrors, SymbolicLinkLoopHasItsOwnMessage) {
    fs::create_symlink("second.csv", dir.path() / "first.csv");
    fs::create_symlink("first.csv", dir.path() / "second.csv");
    const LoadResult result = load(dir.path() / "first.csv");
    EXPECT_EQ(result.error, FileError::SymbolicLinkLoop);
    EXPECT_STREQ(fileErrorMessage(result.error), "シンボリックリンクの階層が多すぎる");
    EXPECT_EQ(state.SourceText, nullptr);
}

TEST_F(LoadSourceFileErrors, FolderIsRefused) {
    const LoadResult result = load(dir.path());
    EXPECT_EQ(result.error, FileError::AccessDenied);
    EXPECT_STREQ(fileErrorMessage(result.error), "アクセスは許可されていない");
    EXPECT_EQ(state.SourceText, nullptr);
}

// Permission bits do not refuse root, so the file is opened by an unprivileged child.
TEST_F(LoadSourceFileErrors, UnreadableFileIsRefused) {
    const fs::path file = dir.write("secret.csv", "a\n");
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::others_exec);
    fs::permissions(file, fs::perms::none);
    const int outcome = runUnprivileged([&] {
        const LoadResult result = load(file);
        return result.error == FileError::AccessDenied && result.systemError == EACCES &&
               state.SourceText == nullptr;
    });
    EXPECT_EQ(outcome, kCheckHeld);
}

struct ErrnoCase {
    int systemError;
    FileError error;
    const char* message;
};

// Every errno the loader names, and a few it leaves unreported.
TEST(FileErrorMapping, EachErrnoHasItsErrorAndMessage) {
    const ErrnoCase cases[] = {
        {ENOENT, FileError::NoSuchFile, "指定されたファイルまたはディレクトリがない"},
        {ENOTDIR, FileError::NoSuchFile, "指定されたファイルまたはディレクトリがない"},
        {ENAMETOOLONG, FileError::NoSuchFile, "指定されたファイルまたはディレクトリがない"},
        {ELOOP, FileError::SymbolicLinkLoop, "シンボリックリンクの階層が多すぎる"},
        {EMFILE, FileError::TooManyOpenFiles, "オープンファイルが多すぎる"},
        {ENFILE, FileError::TooManyOpenFiles, "オープンファイルが多すぎる"},
        {EACCES, FileError::AccessDenied, "アクセスは許可されていない"},
        {EPERM, FileError::AccessDenied, "アクセスは許可されていない"},
        {EISDIR, FileError::AccessDenied, "アクセスは許可されていない"},
        {EINVAL, FileError::InvalidAccessCode, "アクセスコードが正しくない"},
        {EIO, FileError::Unreported, nullptr},
        {ENOMEM, FileError::Unreported, nullptr},
        {0, FileError::Unreported, nullptr},
    };
    for (const ErrnoCase& c : cases) {
        SCOPED_TRACE(std::strerror(c.systemError));
        const FileError error = fileErrorFromErrno(c.systemError);
        EXPECT_EQ(error, c.error);
        if (c.message == nullptr) {
            EXPECT_EQ(fileErrorMessage(error), nullptr);
        } else {
            EXPECT_STREQ(fileErrorMessage(error), c.message);
        }
    }
    EXPECT_EQ(fileErrorMessage(FileError::None), nullptr);
}

TEST_F(LoadSourceFileErrors, TooManyOpenFiles) {
    ConversionState local;
    local.FileName = dir.write("table.csv", "a\n").string();
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit lowered = saved;
    lowered.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    // While no descriptor is left, call nothing that needs one: the sanitizers' own
    // checks of virtual calls open a pipe.
    std::vector<int> held;
    held.reserve(64);
    for (int fd = ::open("/dev/null", O_RDONLY); fd >= 0; fd = ::open("/dev/null", O_RDONLY)) {
        held.push_back(fd);
    }
    const int openError = errno;
    const LoadResult result = LoadSourceFile(local);
    for (const int fd : held) {
        ::close(fd);
    }
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);

    ASSERT_EQ(openError, EMFILE);
    EXPECT_EQ(result.error, FileError::TooManyOpenFiles);
    EXPECT_STREQ(fileErrorMessage(result.error), "オープンファイルが多すぎる");
    EXPECT_EQ(local.SourceText, nullptr);
}

// Streams (pipes, FIFOs, devices) are read no further than the parser can take.
class StreamLoading : public ::testing::Test {
protected:
    StreamLoading() {
        // A writer whose reader has gone gets EPIPE, not the signal.
        m_savedPipeHandler = std::signal(SIGPIPE, SIG_IGN);
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe2 failed");
        }
        readEnd = fds[0];
        writeEnd = fds[1];
    }
    ~StreamLoading() override {
        closeEnd(readEnd);
        closeEnd(writeEnd);
        std::signal(SIGPIPE, m_savedPipeHandler);
    }

    static void closeEnd(int& fd) {
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
    }

    // Writes `text` to the pipe from another thread, then closes the write end.
    std::thread writeAll(std::string text) {
        return std::thread([this, text = std::move(text)] {
            std::size_t done = 0;
            while (done < text.size()) {
                const ssize_t got = ::write(writeEnd, text.data() + done, text.size() - done);
                if (got <= 0) {
                    break;  // the reader has gone
                }
                done += static_cast<std::size_t>(got);
            }
            closeEnd(writeEnd);
        });
    }

    LoadResult load(InputEncoding encoding = InputEncoding::Auto) {
        const LoadResult result = loadOpenFile(readEnd, state, encoding);
        closeEnd(readEnd);
        return result;
    }

    int readEnd = -1;
    int writeEnd = -1;
    ConversionState state;

private:
    void (*m_savedPipeHandler)(int) = nullptr;
};

TEST_F(StreamLoading, EndsAtTheFirstNul) {
    std::thread writer = writeAll(std::string("a,b\nc\0d\ne\n", 11));
    ASSERT_TRUE(load().ok());
    writer.join();
    EXPECT_EQ(sourceOf(state), "a,b\nc\n");
}

TEST_F(StreamLoading, EndsAtTheLineFeedWhereTheRecordsOverflow) {
    // Many reads long, so the count goes on from one read to the next.
    std::thread writer = writeAll(repeated("a,b\n", 200000));
    ASSERT_TRUE(load().ok());
    writer.join();
    EXPECT_EQ(sourceOf(state), repeated("a,b\n", kStreamLineFeeds));
}

TEST_F(StreamLoading, NulBeforeTheLastLineFeedEndsTheText) {
    std::thread writer = writeAll(repeated("a\n", 4999) + std::string("b\0\n\n", 4));
    ASSERT_TRUE(load().ok());
    writer.join();
    EXPECT_EQ(sourceOf(state), repeated("a\n", 4999) + "b\n");
}

TEST_F(StreamLoading, IsDecodedAfterItIsCut) {
    // The part kept is UTF-8; the byte after the NUL would make it Shift_JIS.
    std::thread writer = writeAll(std::string("表\n\0\x82", 6));
    ASSERT_TRUE(load().ok());
    writer.join();
    EXPECT_EQ(sourceOf(state), "\x95\x5c\n");
}

// UTF-16 from a pipe: its zero bytes are no NULs, and its NUL and line feeds
// are code units.
std::string asUtf16Le(const std::string& ascii) {
    std::string utf16;
    for (const char byte : ascii) {
        utf16 += byte;
        utf16 += '\0';
    }
    return utf16;
}

TEST_F(StreamLoading, Utf16EndsAtItsFirstNulCodeUnit) {
    std::thread writer = writeAll("\xFF\xFE" + asUtf16Le(std::string("a,b\nc\0d\n", 9)));
    ASSERT_TRUE(load().ok());
    writer.join();
    EXPECT_EQ(sourceOf(state), "a,b\nc\n");
}

TEST_F(StreamLoading, Utf16EndsAtTheLineFeedWhereTheRecordsOverflow) {
    // No mark: recognised from its zero bytes, over many reads.
    std::thread writer = writeAll(asUtf16Le(repeated("a,b\n", 200000)));
    ASSERT_TRUE(load().ok());
    writer.join();
    EXPECT_EQ(sourceOf(state), repeated("a,b\n", kStreamLineFeeds));
}

// Quoted CSV: a line feed within quotes ends no record, so a stream of 3000
// records of two lines each is read whole, and a longer one through its 5000th record.
const std::string kTwoQuotedRecords = "\"a\nb\"\"\n\",c\r\n \"d\"\r\n";

TEST_F(StreamLoading, QuotedIsReadWholeBelowTheRecordsLimit) {
    std::thread writer = writeAll(repeated(kTwoQuotedRecords, 1500));
    const LoadResult result = loadOpenFile(readEnd, state, InputEncoding::Auto, true);
    writer.join();
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(sourceOf(state), repeated(kTwoQuotedRecords, 1500));
}

TEST_F(StreamLoading, QuotedIsCutAtTheRecordWhereTheRecordsOverflow) {
    std::thread writer = writeAll(repeated(kTwoQuotedRecords, 3000));
    const LoadResult result = loadOpenFile(readEnd, state, InputEncoding::Auto, true);
    closeEnd(readEnd);
    writer.join();
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(sourceOf(state), repeated(kTwoQuotedRecords, kStreamLineFeeds / 2));
}

TEST_F(StreamLoading, Utf16QuotedIsCutAtRecordsNotLineFeeds) {
    std::thread writer = writeAll(asUtf16Le(repeated("\"a\n\"\"\nb\",c\n", 6000)));
    const LoadResult result = loadOpenFile(readEnd, state, InputEncoding::Auto, true);
    closeEnd(readEnd);
    writer.join();
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(sourceOf(state), repeated("\"a\n\"\"\nb\",c\n", kStreamLineFeeds));
}

TEST_F(StreamLoading, TakesTextUpToTheLimit) {
    std::thread writer = writeAll(std::string(kStreamTextLimit, 'x'));
    ASSERT_TRUE(load().ok());
    writer.join();
    ASSERT_NE(state.SourceText, nullptr);
    EXPECT_EQ(std::strlen(state.SourceText.get()), kStreamTextLimit + 1);
}

TEST_F(StreamLoading, NulRightAfterTheLimitEndsTheText) {
    std::thread writer = writeAll(std::string(kStreamTextLimit, 'x') + std::string(1, '\0') + "x");
    ASSERT_TRUE(load().ok());
    writer.join();
    ASSERT_NE(state.SourceText, nullptr);
    EXPECT_EQ(std::strlen(state.SourceText.get()), kStreamTextLimit + 1);
}

TEST_F(StreamLoading, OneByteOfTextPastTheLimitIsTooLong) {
    std::thread writer = writeAll(std::string(kStreamTextLimit, '\r') + "x");
    const LoadResult result = load();
    writer.join();
    EXPECT_EQ(result.error, FileError::TextTooLong);
    EXPECT_EQ(fileErrorMessage(result.error), nullptr);
    EXPECT_EQ(state.SourceText, nullptr);
}

TEST_F(StreamLoading, EndlessCarriageReturnsAreTooLong) {
    std::thread writer([this] {
        const std::string block(65536, '\r');
        while (::write(writeEnd, block.data(), block.size()) > 0) {
        }
        closeEnd(writeEnd);
    });
    const LoadResult result = loadOpenFile(readEnd, state, InputEncoding::Auto);
    closeEnd(readEnd);  // the writer's next write fails
    writer.join();
    EXPECT_EQ(result.error, FileError::TextTooLong);
}

// A stream opened without waiting, whose writer has not written yet, is
// waited on, not taken as empty.
TEST_F(StreamLoading, WaitsForAWriterThatHasNotWrittenYet) {
    ASSERT_EQ(::fcntl(readEnd, F_SETFL, ::fcntl(readEnd, F_GETFL) | O_NONBLOCK), 0);
    LoadResult result;
    std::thread loader([&] { result = loadOpenFile(readEnd, state, InputEncoding::Auto); });
    // The loader clears the flag when it finds the stream empty but written to.
    while ((::fcntl(readEnd, F_GETFL) & O_NONBLOCK) != 0) {
        std::this_thread::yield();
    }
    ASSERT_EQ(::write(writeEnd, "a,b\n", 4), 4);
    closeEnd(writeEnd);
    loader.join();
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(sourceOf(state), "a,b\n");
}

class FifoLoading : public ::testing::Test {
protected:
    FifoLoading() : fifo(dir.path() / "fifo") {
        if (::mkfifo(fifo.c_str(), 0600) != 0) {
            throw std::runtime_error("mkfifo failed");
        }
        state.FileName = fifo.string();
    }

    TempDir dir;
    fs::path fifo;
    ConversionState state;
};

TEST_F(FifoLoading, WithoutAWriterIsEmpty) {
    ASSERT_TRUE(LoadSourceFile(state).ok());
    EXPECT_EQ(sourceOf(state), "\n");
}

TEST_F(FifoLoading, WithAWriterIsRead) {
    // A reader of our own keeps the written text in the FIFO whenever the loader opens it.
    const int keeper = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(keeper, 0);
    const int writer = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::write(writer, "a,b\n", 4), 4);
    LoadResult result;
    std::thread loader([&] { result = LoadSourceFile(state); });
    ::close(writer);
    loader.join();
    ::close(keeper);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(sourceOf(state), "a,b\n");
}

// Regular files are read whole, whatever their length.
TEST(RegularFileLoading, IsNotCutLikeAStream) {
    const TempDir dir;
    ConversionState state;
    state.FileName = dir.write("long.csv", repeated("a\n", 6000)).string();
    ASSERT_TRUE(LoadSourceFile(state).ok());
    EXPECT_EQ(sourceOf(state), repeated("a\n", 6000));

    const std::string carriageReturns(kStreamTextLimit + 10, '\r');
    state.FileName = dir.write("returns.csv", carriageReturns + "a,b\n").string();
    ASSERT_TRUE(LoadSourceFile(state).ok());
    // Compared without printing 64 MiB when they differ.
    EXPECT_EQ(sourceOf(state), carriageReturns + "a,b\n");
}

// A file whose length reads 0 may have text all the same (those in /proc do).
TEST(RegularFileLoading, ReadsAFileWhoseLengthReadsZeroToItsEnd) {
    ConversionState state;
    state.FileName = "/proc/self/status";
    struct stat info {};
    ASSERT_EQ(::stat(state.FileName.c_str(), &info), 0);
    ASSERT_EQ(info.st_size, 0);
    ASSERT_TRUE(LoadSourceFile(state).ok());
    EXPECT_THAT(sourceOf(state), ::testing::StartsWith("Name:\t"));
    EXPECT_THAT(sourceOf(state), ::testing::HasSubstr("\nVmRSS:"));
}

// Memory the process holds now, in bytes.
std::size_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t size = 0;
    std::size_t resident = 0;
    statm >> size >> resident;
    return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// Reading stops at the first NUL: a sparse file of any size holding a little
// text takes no more memory than that text, also one larger than memory.
TEST(RegularFileLoading, StopsAtTheFirstNulOfAHugeSparseFile) {
    const TempDir dir;
    for (const off_t size : {off_t{4} << 30, off_t{1} << 40}) {
        SCOPED_TRACE(size);
        const fs::path path = dir.write("sparse.csv", "a,b\nc,d");
        ASSERT_EQ(::truncate(path.c_str(), size), 0);
        ConversionState state;
        state.FileName = path.string();
        const std::size_t before = residentBytes();
        ASSERT_TRUE(LoadSourceFile(state).ok());
        EXPECT_LT(residentBytes(), before + (std::size_t{64} << 20));
        EXPECT_EQ(sourceOf(state), "a,b\nc,d\n");
    }
}

TEST(FileErrorMessage, OnlyTheNamedCausesHaveText) {
    EXPECT_STREQ(fileErrorMessage(FileError::InvalidAccessCode), "アクセスコードが正しくない");
    EXPECT_EQ(fileErrorMessage(FileError::Unreported), nullptr);
    EXPECT_EQ(fileErrorMessage(FileError::None), nullptr);
}

class ScriptedClipboard : public ClipboardAccess {
public:
    MOCK_METHOD(void, open, (), (override));
    MOCK_METHOD(std::optional<std::string>, textBlock, (), (override));
    MOCK_METHOD(void, close, (), (override));
};

// The clipboard is opened once, read once and closed once, in that order.
void expectOneVisit(ScriptedClipboard& clipboard, std::optional<std::string> block) {
    ::testing::InSequence order;
    EXPECT_CALL(clipboard, open());
    EXPECT_CALL(clipboard, textBlock()).WillOnce(::testing::Return(std::move(block)));
    EXPECT_CALL(clipboard, close());
}

struct ClipboardCase {
    const char* name;
    std::string block;
    std::string expected;
};

class LoadClipboardTextTable : public ::testing::TestWithParam<ClipboardCase> {};

TEST_P(LoadClipboardTextTable, CopiesTheTextUpToItsNul) {
    ScriptedClipboard clipboard;
    expectOneVisit(clipboard, GetParam().block);
    ConversionState state;
    state.FileName = "last.csv";
    ASSERT_TRUE(LoadClipboardText(state, clipboard));
    EXPECT_EQ(sourceOf(state), GetParam().expected);
    EXPECT_EQ(state.FileName, "last.csv");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoadClipboardTextTable,
    ::testing::Values(ClipboardCase{"Terminated", std::string("a,b\0junk", 8), "a,b\n"},
                      ClipboardCase{"WithoutNul", "a,b", "a,b\n"},
                      ClipboardCase{"EmptyBlock", "", "\n"},
                      ClipboardCase{"EmptyText", std::string("\0", 1), "\n"},
                      ClipboardCase{"CrLfEndKept", std::string("a\r\nb\r\n\0", 7), "a\r\nb\r\n"},
                      // The clipboard's text is recognised as a file's is.
                      ClipboardCase{"Utf8Converted", "表,ｶﾅ", "\x95\x5c,\xb6\xc5\n"},
                      ClipboardCase{"ShiftJisUnchanged", std::string("\xc3\xa9\x95\x5c\0", 5),
                                    "\xc3\xa9\x95\x5c\n"},
                      ClipboardCase{"ShiftJisKatakanaThatIsValidUtf8", "ID,\xc3\xa8",
                                    "ID,\xc3\xa8\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LoadClipboardText, FollowsTheChosenEncoding) {
    ConversionState state;
    ScriptedClipboard asShiftJis;
    expectOneVisit(asShiftJis, "表");
    ASSERT_TRUE(LoadClipboardText(state, asShiftJis, InputEncoding::ShiftJis));
    EXPECT_EQ(sourceOf(state), "表\n");
    ScriptedClipboard asUtf8;
    expectOneVisit(asUtf8, "ID,\xc3\xa8");
    ASSERT_TRUE(LoadClipboardText(state, asUtf8, InputEncoding::Utf8));
    EXPECT_EQ(sourceOf(state), "ID,?\n");
}

TEST(LoadClipboardText, NoTextLeavesNothingAndClosesTheClipboard) {
    ScriptedClipboard clipboard;
    expectOneVisit(clipboard, std::nullopt);
    ConversionState state;
    state.SourceText = sourceBuffer("left over\n");
    EXPECT_FALSE(LoadClipboardText(state, clipboard));
    EXPECT_EQ(state.SourceText, nullptr);
}

TEST(LoadClipboardText, ClosesTheClipboardWhenReadingThrows) {
    ScriptedClipboard clipboard;
    ::testing::InSequence order;
    EXPECT_CALL(clipboard, open());
    EXPECT_CALL(clipboard, textBlock()).WillOnce(::testing::Throw(std::bad_alloc()));
    EXPECT_CALL(clipboard, close());
    ConversionState state;
    EXPECT_THROW(LoadClipboardText(state, clipboard), std::bad_alloc);
}

}  // namespace
}  // namespace ruleweave::test
