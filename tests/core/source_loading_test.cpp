#include "core/source_loading.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "test_support.h"
#include "tests/support/unprivileged.h"

namespace ruleweave::test {
namespace {

namespace fs = std::filesystem;

const std::string kBom = "\xef\xbb\xbf";

class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "ruleweave-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        m_path = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    fs::path write(const std::string& name, const std::string& bytes) const {
        const fs::path path = m_path / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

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
        SourceCase{"FinalCarriageReturnGetsLineFeed", "a\r", InputEncoding::Auto, "a\r\n"},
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
        // One stray byte makes the whole text Shift_JIS.
        SourceCase{"InvalidUtf8TakenAsShiftJis", "\xc3\xa9\x82\n", InputEncoding::Auto,
                   "\xc3\xa9\x82\n"},
        SourceCase{"ForcedShiftJisKeepsUtf8Bytes", "\xc3\xa9\n", InputEncoding::ShiftJis,
                   "\xc3\xa9\n"},
        SourceCase{"ForcedUtf8", kBom + "ｱ", InputEncoding::Utf8, "\xb1\n"},
        SourceCase{"ForcedUtf8BrokenBeforeLineFeed", "a\xe3\x81\nb,c\n", InputEncoding::Utf8,
                   "a?\nb,c\n"}),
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
    const int outcome = testing::runUnprivileged([&] {
        const LoadResult result = load(file);
        return result.error == FileError::AccessDenied && result.systemError == EACCES &&
               state.SourceText == nullptr;
    });
    EXPECT_EQ(outcome, testing::kCheckHeld);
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
        {ELOOP, FileError::NoSuchFile, "指定されたファイルまたはディレクトリがない"},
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

TEST(FileErrorMessage, OnlyTheFourCausesHaveText) {
    EXPECT_STREQ(fileErrorMessage(FileError::InvalidAccessCode), "アクセスコードが正しくない");
    EXPECT_EQ(fileErrorMessage(FileError::Unreported), nullptr);
    EXPECT_EQ(fileErrorMessage(FileError::None), nullptr);
}

class ScriptedClipboard : public ClipboardAccess {
public:
    MOCK_METHOD(void, open, (), (override));
    MOCK_METHOD(std::optional<std::string>, ansiTextBlock, (), (override));
    MOCK_METHOD(void, close, (), (override));
};

// The clipboard is opened once, read once and closed once, in that order.
void expectOneVisit(ScriptedClipboard& clipboard, std::optional<std::string> block) {
    ::testing::InSequence order;
    EXPECT_CALL(clipboard, open());
    EXPECT_CALL(clipboard, ansiTextBlock()).WillOnce(::testing::Return(std::move(block)));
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
                      // The block is already code page 932: nothing is converted.
                      ClipboardCase{"BytesUnchanged", std::string("\xc3\xa9\x95\x5c\0", 5),
                                    "\xc3\xa9\x95\x5c\n"}),
    [](const auto& info) { return std::string(info.param.name); });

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
    EXPECT_CALL(clipboard, ansiTextBlock()).WillOnce(::testing::Throw(std::bad_alloc()));
    EXPECT_CALL(clipboard, close());
    ConversionState state;
    EXPECT_THROW(LoadClipboardText(state, clipboard), std::bad_alloc);
}

}  // namespace
}  // namespace ruleweave::test
