// A table read back through ruleweave-cli: -f table restyles a table, --to
// writes the cells alone as CSV or TAB text, from any source.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "core/cp932.h"
#include "tests/support/cli_capture.h"

namespace ruleweave::test {
namespace {

using Arguments = std::vector<std::string>;

// Kanji, half-width katakana, numbers, a comma, quotes and a cell of two lines.
const std::string kSource =
    "品名,数量,メモ\n"
    "りんご,12,\"赤い\n青森産\"\n"
    "ﾐｶﾝ,3,\"a, \"\"b\"\"\"\n";

std::string converted(const Arguments& arguments, const std::string& input) {
    const CliOutcome outcome = runCliInProcess(arguments, input);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    return outcome.out;
}

Arguments joined(Arguments first, const Arguments& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// A table written in any form, read back and written in another, is the
// table written in that other form from the source itself.
TEST(CliTableSource, RestylesEveryFormItReads) {
    const Arguments forms[] = {
        {"-t", "1"},
        {"-t", "3", "--rules", "heading"},
        {"-t", "4", "--layout", "terminal"},
        {"-t", "2", "--layout", "terminal", "--ambiguous-wide"},
        {"--markdown"},
    };
    for (const Arguments& from : forms) {
        const std::string table = converted(joined({"--quoted"}, from), kSource);
        for (const Arguments& to : forms) {
            SCOPED_TRACE(from[0] + " " + from.back() + " to " + to[0] + " " + to.back());
            // Below a rule under the heading only, a tall record cannot be told from records.
            if (from.size() > 2 && from[3] == "heading" && to != from) {
                continue;
            }
            EXPECT_EQ(converted(joined({"-f", "table"}, to), table),
                      converted(joined({"--quoted"}, to), kSource))
                << table;
        }
    }
}

TEST(CliTableSource, WritesTheCellsAsCsvOrTab) {
    const std::string csv =
        "品名,数量,メモ\n"
        "りんご,12,\"赤い\n青森産\"\n"
        "ﾐｶﾝ,3,\"a, \"\"b\"\"\"\n";
    const std::string tab =
        "品名\t数量\tメモ\n"
        "りんご\t12\t\"赤い\n青森産\"\n"
        "ﾐｶﾝ\t3\t\"a, \"\"b\"\"\"\n";
    const std::string table = converted({"--quoted", "-t", "3"}, kSource);
    EXPECT_EQ(converted({"--quoted", "--to", "csv"}, kSource), csv);
    EXPECT_EQ(converted({"--quoted", "--to", "tab"}, kSource), tab);
    EXPECT_EQ(converted({"-f", "table", "--to", "csv"}, table), csv);
    EXPECT_EQ(converted({"-f", "table", "--to=tab"}, table), tab);
    // TAB text in; Shift_JIS and CR LF out, as spreadsheets on the desktop take it.
    std::string crlf = csv;
    for (std::size_t at = crlf.find('\n'); at != std::string::npos; at = crlf.find('\n', at + 2)) {
        crlf.replace(at, 1, "\r\n");
    }
    EXPECT_EQ(converted({"-f", "tab", "--to", "csv", "--output-encoding", "shift_jis", "--crlf"},
                        "品名\t数量\r\nりんご,青森\t12\r\n"),
              utf8ToCp932("品名,数量\r\n\"りんご,青森\",12\r\n").bytes);
}

// A table longer than a stream's cut of 5000 lines, through a pipe, is read whole.
TEST(CliTableSource, ReadsALongTableFromAPipeWhole) {
    std::string source = "name,count\n";
    for (int record = 0; record < 3000; ++record) {
        source += "item" + std::to_string(record) + "," + std::to_string(record) + "\n";
    }
    const std::string table = converted({}, source);
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    std::thread writer([&] {
        std::FILE* pipeIn = ::fdopen(ends[1], "wb");
        std::fwrite(table.data(), 1, table.size(), pipeIn);
        std::fclose(pipeIn);
    });
    std::FILE* in = ::fdopen(ends[0], "rb");
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    const int exitCode = cli::run({"-f", "table", "--to", "csv"}, in, out, err);
    writer.join();
    EXPECT_EQ(exitCode, 0) << writtenTo(err);
    EXPECT_EQ(writtenTo(out), source);
    std::fclose(in);
    std::fclose(out);
    std::fclose(err);
}

// A long file, which a ruled table would be written from on several threads,
// gives its cells back as they are.
TEST(CliTableSource, WritesTheCellsOfALongFile) {
    std::string source;
    for (int record = 0; record < 300000; ++record) {
        source += "item" + std::to_string(record) + "," + std::to_string(record) + "\n";
    }
    ASSERT_GT(source.size(), 4u * 1024 * 1024);
    const std::string cells = converted({"--no-limits", "--to", "csv"}, source);
    // Compared where they first differ: a difference of two long texts in full is too long.
    const auto differ = std::mismatch(cells.begin(), cells.end(), source.begin(), source.end());
    const auto at = static_cast<std::size_t>(differ.first - cells.begin());
    EXPECT_EQ(cells.substr(at, 40), source.substr(at, 40)) << "from byte " << at;
}

TEST(CliTableSource, RefusesATextWithoutATable) {
    const CliOutcome none = runCliInProcess({"-f", "table"}, "a,b\n+--+\n|a|\n");
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.err, "ruleweave-cli: no ruled or Markdown table in standard input\n");
    const CliOutcome both = runCliInProcess({"--markdown", "--to", "csv"}, "a\n");
    EXPECT_EQ(both.exitCode, 2);
    EXPECT_NE(both.err.find("--markdown writes a table, not --to csv or --to tab"),
              std::string::npos)
        << both.err;
}

}  // namespace
}  // namespace ruleweave::test
