#include "core/file_identity.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>

#include "core/conversion.h"
#include "core/file_descriptor.h"
#include "tests/support/core_support.h"
#include "tests/support/temp_dir.h"

namespace ruleweave::test {
namespace {

int openForReading(const std::filesystem::path& path) {
    return ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
}

int openForWriting(const std::filesystem::path& path) {
    return ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
}

// Dates the file's last write long ago, so that a write now moves its
// modification time however coarse the file system's clock.
void writtenLongAgo(const std::filesystem::path& path) {
    const timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Overwrites `bytes` at `offset` in place: the length stays.
void overwrite(const std::filesystem::path& path, off_t offset, const std::string& bytes) {
    const FileDescriptor file(openForWriting(path));
    ASSERT_EQ(::pwrite(file.get(), bytes.data(), bytes.size(), offset),
              static_cast<ssize_t>(bytes.size()));
}

struct WatchCase {
    const char* what;
    std::function<void(const std::filesystem::path&)> change;
    bool noticed;
};

TEST(FileWatchTest, NoticesAnyChangeOfTheFileItWatches) {
    const WatchCase cases[] = {
        {"nothing", [](const std::filesystem::path&) {}, false},
        {"reading it",
         [](const std::filesystem::path& path) {
             std::string text;
             std::ifstream(path, std::ios::binary) >> text;
         },
         false},
        {"the same length written in place",
         [](const std::filesystem::path& path) { overwrite(path, 2, "X"); }, true},
        {"the same bytes written again",
         [](const std::filesystem::path& path) { overwrite(path, 0, "a,b"); }, true},
        {"its times alone",
         [](const std::filesystem::path& path) {
             ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), nullptr, 0), 0);
         },
         true},
        {"its mode alone",
         [](const std::filesystem::path& path) { ASSERT_EQ(::chmod(path.c_str(), 0600), 0); },
         true},
        {"cut short",
         [](const std::filesystem::path& path) { std::filesystem::resize_file(path, 2); }, true},
    };
    for (const WatchCase& watchCase : cases) {
        SCOPED_TRACE(watchCase.what);
        const TempDir dir;
        const std::filesystem::path path = dir.write("watched.csv", "a,b\nc,d\n");
        writtenLongAgo(path);
        const FileDescriptor file(openForReading(path));
        const FileWatch watch(file.get());
        EXPECT_TRUE(watch.canTell(8));
        watchCase.change(path);
        EXPECT_EQ(watch.changed(), watchCase.noticed);
    }
}

// The watch vouches for a text only where the file's size accounts for it,
// read from the descriptor's offset.
TEST(FileWatchTest, VouchesForATextTheSizeAccountsFor) {
    const TempDir dir;
    {
        const FileDescriptor file(openForReading(dir.write("plain.csv", "a,b\nc\n")));
        const FileWatch watch(file.get());
        EXPECT_TRUE(watch.canTell(6));
        EXPECT_FALSE(watch.canTell(5));  // no NUL ends the text there
        EXPECT_FALSE(watch.canTell(7));
    }
    {
        const FileDescriptor file(openForReading(dir.write("nul.csv", std::string("a,b\n\0c", 6))));
        const FileWatch watch(file.get());
        EXPECT_TRUE(watch.canTell(4));
        EXPECT_FALSE(watch.canTell(3));
    }
    {
        const FileDescriptor file(openForReading(dir.write("offset.csv", "skip\na,b\n")));
        ASSERT_EQ(::lseek(file.get(), 5, SEEK_SET), 5);
        const FileWatch watch(file.get());
        EXPECT_TRUE(watch.canTell(4));
        EXPECT_FALSE(watch.canTell(9));
    }
    {
        // Its size reads 0 whatever it holds.
        const FileDescriptor file(openForReading("/proc/self/status"));
        const FileWatch watch(file.get());
        EXPECT_FALSE(watch.canTell(100));
    }
}

// The table's slices kept; at the first, the file is written over with text
// of the same length and the same widths, as an editor saving in place would.
class EditingOutput final : public TableOutput {
public:
    EditingOutput(std::filesystem::path path, std::string edited)
        : m_path(std::move(path)), m_edited(std::move(edited)) {}
    bool write(std::string_view bytes) override {
        if (text.empty()) {
            overwrite(m_path, 0, m_edited);
        }
        text.append(bytes);
        return true;
    }
    bool holds(std::string_view row) const { return text.find(row) != std::string::npos; }
    std::string text;

private:
    std::filesystem::path m_path;
    std::string m_edited;
};

TEST(ConvertFileTest, AnEditOfTheSameLengthWhileTheTableIsWrittenIsTextChanged) {
    // Longer than a piece the file is read in, and a table of many slices.
    const std::string before = repeated("old record number,1\n", 4000);
    const std::string after = repeated("new record number,2\n", 4000);
    const TempDir dir;
    const std::filesystem::path path = dir.write("edited.csv", before);
    writtenLongAgo(path);
    const FileDescriptor file(openForReading(path));
    ConversionState state;
    ConversionRequest request;
    request.lineType = 4;  // ASCII rules
    EditingOutput output(path, after);
    const ConversionResult result = convertFile(state, request, file.get(), output);
    EXPECT_EQ(result.outcome, ConversionResult::Outcome::TextChanged);
    // What was written stays, rows of both texts.
    EXPECT_TRUE(output.holds("|old record number|1|"));
    EXPECT_TRUE(output.holds("|new record number|2|"));
}

// Threads that write the table in stretches may have read it all before the
// edit: the edit is told all the same.
TEST(ConvertFileTest, AnEditWhileThreadsWriteTheTableIsTextChanged) {
    const std::string before = repeated("old record number,1\n", 4000);
    const TempDir dir;
    const std::filesystem::path path = dir.write("edited.csv", before);
    writtenLongAgo(path);
    const FileDescriptor file(openForReading(path));
    ConversionState state;
    ConversionRequest request;
    request.lineType = 4;
    request.parallel = {0, 4096, 4};
    EditingOutput output(path, repeated("new record number,2\n", 4000));
    const ConversionResult result = convertFile(state, request, file.get(), output);
    EXPECT_EQ(result.threads, 4u);
    EXPECT_EQ(result.outcome, ConversionResult::Outcome::TextChanged);
    EXPECT_TRUE(output.holds("|old record number|1|"));
}

}  // namespace
}  // namespace ruleweave::test
