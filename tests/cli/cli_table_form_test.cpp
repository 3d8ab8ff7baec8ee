// The table's form through ruleweave-cli: the rule under the heading, the
// widest column, and Markdown read back by a Markdown renderer.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <iconv.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "core/cp932.h"
#include "tests/support/cli_capture.h"

extern char** environ;

namespace ruleweave::test {
namespace {

using Records = std::vector<std::vector<std::string>>;

// The lines of `text`, without their line ends.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The width of a line of UTF-8 output in its layout: Shift_JIS bytes, or
// terminal columns (every character here beyond ASCII is two, but the
// half-width katakana and the rules, one).
std::size_t widthOf(const std::string& line, bool terminal) {
    if (!terminal) {
        return utf8ToCp932(line).bytes.size();
    }
    std::size_t width = 0;
    for (std::size_t at = 0; at < line.size();) {
        const auto lead = static_cast<unsigned char>(line[at]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        const std::string character = line.substr(at, length);
        const bool halfWidthKana = character >= "\uFF61" && character <= "\uFF9F";
        const bool rule = character >= "\u2500" && character <= "\u257F";
        width += length == 1 || halfWidthKana || rule ? 1 : 2;
        at += length;
    }
    return width;
}

// The text of a cell's column in a written line: between the verticals,
// heavy or light.
std::vector<std::string> cellsOf(std::string line, const std::string& vertical) {
    for (std::size_t heavy = line.find("┃"); heavy != std::string::npos;
         heavy = line.find("┃", heavy + vertical.size())) {
        line.replace(heavy, std::strlen("┃"), vertical);
    }
    std::vector<std::string> cells;
    std::size_t start = line.find(vertical) + vertical.size();
    for (std::size_t end = line.find(vertical, start); end != std::string::npos;
         end = line.find(vertical, start)) {
        cells.push_back(line.substr(start, end - start));
        start = end + vertical.size();
    }
    return cells;
}

std::string withoutSpaces(std::string text) {
    std::string kept;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != ' ') {
            kept += text[at];
        }
    }
    return kept;
}

// A remark of 80 bytes in Shift_JIS, with kanji, kana, katakana, numbers and spaces.
const std::string kRemark =
    "東京都港区芝公園の倉庫から発送 ｻﾝﾌﾟﾙ品 2024年12月 到着予定 ご確認ください ﾖﾛｼｸ12";

TEST(CliMaxWidth, ALongRemarkWrapsWithinTheLimitAndKeepsEveryCharacter) {
    ASSERT_EQ(utf8ToCp932(kRemark).bytes.size(), 80u);
    const std::string source = "品名,備考,数量\nりんご," + kRemark + ",1200\nﾐｶﾝ,短い,3\n";
    const char* const verticals[] = {"┃", "│", "│", "|"};
    for (const std::string layout : {"desktop", "terminal"}) {
        for (int lineType = 1; lineType <= 4; ++lineType) {
            SCOPED_TRACE(layout + " line type " + std::to_string(lineType));
            const bool terminal = layout == "terminal";
            const std::vector<std::string> base = {"-t", std::to_string(lineType),
                                                   "--layout=" + layout};
            const CliOutcome whole = runCliInProcess(base, source);
            std::vector<std::string> arguments = base;
            arguments.insert(arguments.end(), {"--max-width", "20"});
            const CliOutcome wrapped = runCliInProcess(arguments, source);
            ASSERT_EQ(wrapped.exitCode, 0) << wrapped.err;
            // The unwrapped table is the other columns, 80 for the remark, and the frame.
            const std::size_t others = widthOf(linesOf(whole.out).front(), terminal) - 80;
            const std::vector<std::string> lines = linesOf(wrapped.out);
            for (const std::string& line : lines) {
                EXPECT_LE(widthOf(line, terminal), others + 20) << line;
                EXPECT_EQ(widthOf(line, terminal), widthOf(lines.front(), terminal)) << line;
            }
            // The remark's record runs from line 3 to the separator or frame after it.
            std::string remark;
            for (std::size_t line = 3; line < lines.size(); ++line) {
                const std::vector<std::string> cells =
                    cellsOf(lines[line], verticals[lineType - 1]);
                if (cells.size() != 3 || (line > 3 && !withoutSpaces(cells[0]).empty())) {
                    break;
                }
                remark += cells[1];
            }
            EXPECT_EQ(withoutSpaces(remark), withoutSpaces(kRemark));
            EXPECT_GE(lines.size(), 5u + 80 / 20);
        }
    }
}

// The HTML cmark-gfm, GitHub's renderer, makes of `markdown`; with
// `autolinks`, addresses in the text are linked as GitHub links them.
std::string rendered(const std::string& markdown, bool autolinks = false) {
    std::FILE* in = std::tmpfile();
    std::FILE* out = std::tmpfile();
    std::fwrite(markdown.data(), 1, markdown.size(), in);
    std::fflush(in);
    std::rewind(in);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ::fileno(in), 0);
    posix_spawn_file_actions_adddup2(&actions, ::fileno(out), 1);
    // --unsafe keeps the raw <br> GitHub shows as a line break.
    const char* argv[] = {
        "cmark-gfm", "--extension", "table", "--unsafe", autolinks ? "--extension" : nullptr,
        "autolink",  nullptr};
    pid_t pid = 0;
    const int spawned =
        posix_spawnp(&pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = -1;
    if (spawned == 0) {
        ::waitpid(pid, &status, 0);
    }
    EXPECT_EQ(spawned, 0) << "cmark-gfm (Debian's cmark-gfm package) is needed";
    EXPECT_EQ(status, 0);
    const std::string html = writtenTo(out);
    std::fclose(in);
    std::fclose(out);
    return html;
}

// The text of an element's content as a browser shows it; a link's tags
// are left out, its text kept.
std::string textOf(std::string html) {
    for (std::size_t link = html.find("<a href="); link != std::string::npos;
         link = html.find("<a href=", link)) {
        html.erase(link, html.find('>', link) + 1 - link);
    }
    for (std::size_t end = html.find("</a>"); end != std::string::npos; end = html.find("</a>")) {
        html.erase(end, 4);
    }
    const std::pair<const char*, const char*> replaced[] = {{"<br />", "\n"}, {"<br>", "\n"},
                                                            {"&lt;", "<"},    {"&gt;", ">"},
                                                            {"&quot;", "\""}, {"&amp;", "&"}};
    std::string text;
    for (std::size_t at = 0; at < html.size();) {
        bool matched = false;
        for (const auto& [from, to] : replaced) {
            if (html.compare(at, std::strlen(from), from) == 0) {
                text += to;
                at += std::strlen(from);
                matched = true;
                break;
            }
        }
        if (!matched) {
            text += html[at++];
        }
    }
    return text;
}

// The cells of each row of the rendered table, and which columns are
// aligned right.
struct RenderedTable {
    Records rows;
    std::vector<bool> right;
};

RenderedTable readTable(const std::string& html) {
    RenderedTable table;
    for (std::size_t row = html.find("<tr>"); row != std::string::npos;
         row = html.find("<tr>", row + 1)) {
        const std::size_t rowEnd = html.find("</tr>", row);
        std::vector<std::string> cells;
        for (std::size_t cell = html.find("<t", row + 4); cell < rowEnd;
             cell = html.find("<t", cell + 1)) {
            const std::size_t open = html.find('>', cell);
            const std::string tag = html.substr(cell, open - cell);
            const std::string name = tag.substr(1, 2);
            const std::size_t close = html.find("</" + name + ">", open);
            cells.push_back(textOf(html.substr(open + 1, close - open - 1)));
            if (table.rows.empty()) {
                table.right.push_back(tag.find("align=\"right\"") != std::string::npos);
            }
            cell = close;
        }
        table.rows.push_back(cells);
        row = rowEnd;
    }
    return table;
}

// Markdown's markup, Shift_JIS's look-alikes, kanji, half-width katakana,
// numbers, a cell of two lines and a record short of fields.
// Nine columns and a long remark, 120 wide, fitted to a mail's 76: the
// remark wraps, the numbers do not, every cell's text stays in order; a
// width no choice reaches is said on standard error.
TEST(CliFit, ANineColumnTableFitsAMail) {
    const std::string remark = "納品は月曜の午前中に倉庫の東側入口へ。" + kRemark;
    const std::string source =
        "番号,日付,品名,数量,単価,金額,担当,状態,備考\n"
        "1,2027/01/04,ボルト,120,35,4200,佐藤,済," +
        remark + "\n";
    const CliOutcome whole = runCliInProcess({"-t", "1"}, source);
    ASSERT_EQ(widthOf(linesOf(whole.out).front(), false), 178u);
    const CliOutcome fitted = runCliInProcess({"-t", "1", "--fit", "76"}, source);
    ASSERT_EQ(fitted.exitCode, 0) << fitted.err;
    EXPECT_EQ(fitted.err, "");
    const std::vector<std::string> lines = linesOf(fitted.out);
    std::vector<std::string> cells(9);
    for (const std::string& line : lines) {
        EXPECT_LE(widthOf(line, false), 76u) << line;
        EXPECT_EQ(widthOf(line, false), widthOf(lines.front(), false)) << line;
        const std::vector<std::string> shown = cellsOf(line, "┃");
        if (shown.size() == 9 && line.rfind("┃", 0) == 0 && &line >= &lines[3]) {
            for (std::size_t column = 0; column < 9; ++column) {
                cells[column] += withoutSpaces(shown[column]);
            }
        }
    }
    EXPECT_EQ(cells, (std::vector<std::string>{"1", "2027/01/04", "ボルト", "120", "35", "4200",
                                               "佐藤", "済", withoutSpaces(remark)}));

    const CliOutcome tooNarrow = runCliInProcess({"-t", "1", "--fit", "20"}, source);
    EXPECT_EQ(tooNarrow.exitCode, 0);
    EXPECT_NE(tooNarrow.err.find("wider than 20, with its columns as narrow as they can be"),
              std::string::npos)
        << tooNarrow.err;
    const CliOutcome noWidth = runCliInProcess({"--fit", "0"}, source);
    EXPECT_NE(noWidth.exitCode, 0);
    EXPECT_EQ(noWidth.out, "");
}

// A table of the characters a mail breaks, from UTF-8 or Shift_JIS, comes
// out with every line as wide and nothing ISO-2022-JP cannot carry; what
// has no safe form is kept and named on standard error.
TEST(CliMailSafe, ATableBecomesMailSafe) {
    const std::string source = "品名,備考\n①番,㈱ﾃｽﾄ\n㍉,№5 ｶﾞﾊﾟ\n";
    for (const std::string& input : {source, utf8ToCp932(source).bytes}) {
        const CliOutcome safe =
            runCliInProcess({"-t", "1", "--output-encoding", "utf-8", "--mail-safe"}, input);
        ASSERT_EQ(safe.exitCode, 0) << safe.err;
        EXPECT_EQ(safe.err, "");
        EXPECT_EQ(safe.out,
                  "┏━━━┳━━━━━┓\n"
                  "┃品名  ┃備考      ┃\n"
                  "┣━━━╋━━━━━┫\n"
                  "┃(1)番 ┃(株)テスト┃\n"
                  "┣━━━╋━━━━━┫\n"
                  "┃ミリ  ┃No.5 ガパ ┃\n"
                  "┗━━━┻━━━━━┛\n");
        for (const std::string& line : linesOf(safe.out)) {
            EXPECT_EQ(widthOf(line, false), widthOf(linesOf(safe.out).front(), false));
        }
        // What a mailer sending ISO-2022-JP does with it.
        iconv_t iso2022jp = iconv_open("ISO-2022-JP", "UTF-8");
        ASSERT_NE(iso2022jp, reinterpret_cast<iconv_t>(-1));
        std::string encoded(safe.out.size() * 4, '\0');
        char* in = const_cast<char*>(safe.out.data());
        std::size_t inLeft = safe.out.size();
        char* out = encoded.data();
        std::size_t outLeft = encoded.size();
        EXPECT_NE(iconv(iso2022jp, &in, &inLeft, &out, &outLeft), std::size_t(-1));
        EXPECT_EQ(inLeft, 0u);
        iconv_close(iso2022jp);
    }

    const CliOutcome kept = runCliInProcess({"--mail-safe"}, "氏名\n髙橋\n﨑山\n");
    EXPECT_EQ(kept.exitCode, 0);
    EXPECT_NE(kept.err.find("2 characters that a Japanese mail may break have no mail-safe form "
                            "and were kept; the first is \"髙\" (U+9AD9), line 2, field 1"),
              std::string::npos)
        << kept.err;
}

TEST(CliMarkdown, ARendererGivesBackTheSameCells) {
    const std::string source =
        "品名,記号,数量,\"備考\"\n"
        "りんご,a|b \\ c,\"1,200\",\"二行の\n備考\"\n"
        "ﾐｶﾝ,*強調* _x_ `code`,-3.5,<b>太字</b> &amp; [link](u) ~~s~~ 100円\n"
        "空,\"\"\n";
    const CliOutcome markdown = runCliInProcess({"--markdown", "--quoted"}, source);
    ASSERT_EQ(markdown.exitCode, 0) << markdown.err;
    const RenderedTable table = readTable(rendered(markdown.out));
    EXPECT_EQ(table.rows,
              (Records{
                  {"品名", "記号", "数量", "備考"},
                  {"りんご", "a|b \\ c", "1,200", "二行の\n備考"},
                  {"ﾐｶﾝ", "*強調* _x_ `code`", "-3.5", "<b>太字</b> &amp; [link](u) ~~s~~ 100円"},
                  {"空", "", "", ""},
              }));
    EXPECT_EQ(table.right, (std::vector<bool>{false, false, true, false}));
}

// Cells made at random of markup, words, addresses and Japanese text come
// back from the renderer as they stand, with GitHub's autolinks and without;
// an address is linked exactly as it is written.
TEST(CliMarkdown, EveryCellComesBackWithAutolinksOrWithout) {
    const char* pieces[] = {"a",      "b",  "x1", "_",           "__",   "*",     "**",  "~",
                            "~~",     "`",  "``", "[",           "]",    "(",     ")",   "](",
                            "<",      ">",  "&",  "amp;",        "#35;", "\\",    "|",   "!",
                            "?",      ":",  ".",  "/",           "-",    " ",     "@",   "日本",
                            "、",     "ｶﾅ", "#",  "http://x.y/", "www.", "a_b_c", "<b>", "<br>",
                            "@x.com", "　", "（", "https://"};
    std::mt19937 random(34);
    std::vector<std::string> cells;
    std::string source = "h\n";
    while (cells.size() < 1800) {
        std::string cell;
        const int count = 1 + static_cast<int>(random() % 8);
        for (int piece = 0; piece < count; ++piece) {
            cell += pieces[random() % std::size(pieces)];
        }
        // As a cell keeps it: no space at either end.
        if (cell.front() == ' ' || cell.back() == ' ') {
            continue;
        }
        cells.push_back(cell);
        source += cell + "\n";
    }
    const CliOutcome markdown = runCliInProcess({"--markdown"}, source);
    ASSERT_EQ(markdown.exitCode, 0) << markdown.err;
    for (const bool autolinks : {false, true}) {
        const RenderedTable table = readTable(rendered(markdown.out, autolinks));
        ASSERT_EQ(table.rows.size(), cells.size() + 1);
        int differing = 0;
        for (std::size_t cell = 0; cell < cells.size(); ++cell) {
            if (table.rows[cell + 1] != std::vector<std::string>{cells[cell]} && ++differing < 10) {
                ADD_FAILURE() << (autolinks ? "with" : "without") << " autolinks: " << cells[cell]
                              << " came back as " << table.rows[cell + 1].front();
            }
        }
        EXPECT_EQ(differing, 0);
    }
    const CliOutcome address = runCliInProcess({"--markdown"}, "h\nhttp://x.y/a_b_c\n");
    EXPECT_NE(rendered(address.out, true).find("<a href=\"http://x.y/a_b_c\">http://x.y/a_b_c</a>"),
              std::string::npos)
        << address.out;
}

// The same recognition as the ruled table: TAB text by -f auto, UTF-16 and
// Shift_JIS input, CR LF line ends; one record is the heading alone.
TEST(CliMarkdown, ReadsWhatTheRuledTableReads) {
    const CliOutcome tab =
        runCliInProcess({"--markdown", "-f", "auto", "--crlf"}, "名前\t点\r\n佐藤\t90\r\n");
    EXPECT_EQ(tab.out, "| 名前 | 点 |\r\n| --- | ---: |\r\n| 佐藤 | 90 |\r\n");
    const CliOutcome sjisInput = runCliInProcess({"--markdown"}, utf8ToCp932("ｶﾅ,漢字\n").bytes);
    EXPECT_EQ(sjisInput.out, "| ｶﾅ | 漢字 |\n| --- | --- |\n");
    const CliOutcome utf16 = runCliInProcess({"--markdown"}, std::string("\xFF\xFE"
                                                                         "a\0,\0"
                                                                         "1\0\n\0",
                                                                         10));
    EXPECT_EQ(utf16.out, "| a | 1 |\n| --- | --- |\n");
}

// Cells in one TAB-separated column under a heading wider than each.
const char* const kOfficeNumbers[] = {"¥120", "￥1,200", "1,200円", "10.0%",      "▲500",
                                      "△3",   "１２３",  "(1,234)", "2025/04/10", "9:30"};
const char* const kPlainNumbers[] = {"03-1234-5678", "1.2.3", "-"};

std::string numbersColumn() {
    std::string text = "the widest heading of all\n";
    for (const char* cell : kOfficeNumbers) {
        text += std::string(cell) + "\n";
    }
    for (const char* cell : kPlainNumbers) {
        text += std::string(cell) + "\n";
    }
    return text;
}

// The record line holding `cell`, aligned right (spaces before it) or left.
bool alignedRight(const std::string& table, const std::string& cell) {
    for (const std::string& line : linesOf(table)) {
        if (line == "|" + cell + line.substr(cell.size() + 1)) {
            return false;
        }
        if (line.size() > cell.size() + 1 &&
            line.compare(line.size() - cell.size() - 1, cell.size() + 1, cell + "|") == 0) {
            return true;
        }
    }
    ADD_FAILURE() << cell << " is in no line of\n" << table;
    return false;
}

// --numbers japanese in both layouts; the default stays the plain rule.
TEST(CliNumbers, JapaneseRuleAlignsOfficeNumbersRight) {
    for (const char* layout : {"desktop", "terminal"}) {
        const CliOutcome japanese = runCliInProcess(
            {"-f", "tab", "-t", "4", "--layout", layout, "--numbers", "japanese"}, numbersColumn());
        ASSERT_EQ(japanese.exitCode, 0) << japanese.err;
        for (const char* cell : kOfficeNumbers) {
            EXPECT_TRUE(alignedRight(japanese.out, cell)) << cell << " in " << layout;
        }
        for (const char* cell : kPlainNumbers) {
            EXPECT_FALSE(alignedRight(japanese.out, cell)) << cell << " in " << layout;
        }
    }
    const CliOutcome byDefault = runCliInProcess({"-f", "tab", "-t", "4"}, numbersColumn());
    EXPECT_EQ(runCliInProcess({"-f", "tab", "-t", "4", "--numbers", "plain"}, numbersColumn()).out,
              byDefault.out);
    for (const char* cell : kOfficeNumbers) {
        EXPECT_FALSE(alignedRight(byDefault.out, cell)) << cell;
    }
    for (const char* cell : kPlainNumbers) {
        EXPECT_TRUE(alignedRight(byDefault.out, cell)) << cell;
    }
}

// Markdown's alignment row follows the rule, and a number is never wrapped.
TEST(CliNumbers, AlignmentRowAndWrappingFollowTheRule) {
    const std::string prices = "品目,金額\nペン,¥120\n紙,▲500\n";
    EXPECT_EQ(runCliInProcess({"--markdown", "--numbers", "japanese"}, prices).out,
              "| 品目 | 金額 |\n| --- | ---: |\n| ペン | ¥120 |\n| 紙 | ▲500 |\n");
    EXPECT_EQ(runCliInProcess({"--markdown"}, prices).out,
              "| 品目 | 金額 |\n| --- | --- |\n| ペン | ¥120 |\n| 紙 | ▲500 |\n");
    const std::string wide = "x\n￥1,234,567\n";
    EXPECT_EQ(
        runCliInProcess({"-f", "tab", "-t", "4", "--max-width", "4", "--numbers", "japanese"}, wide)
            .out,
        "+-----------+\n|x          |\n+-----------+\n|￥1,234,567|\n+-----------+\n");
    EXPECT_EQ(runCliInProcess({"-f", "tab", "-t", "4", "--max-width", "4"}, wide).out,
              "+----+\n|x   |\n+----+\n|￥1,|\n|234,|\n|567 |\n+----+\n");
}

TEST(CliMarkdown, SameLimitsAndUsage) {
    std::string records;
    for (int record = 0; record < 5000; ++record) {
        records += "a,1\n";
    }
    const CliOutcome tooMany = runCliInProcess({"--markdown"}, records);
    EXPECT_EQ(tooMany.exitCode, 1);
    EXPECT_TRUE(tooMany.out.empty());
    const CliOutcome shiftJis =
        runCliInProcess({"--markdown", "--output-encoding", "shift_jis"}, "a\n");
    EXPECT_EQ(shiftJis.exitCode, 2);
    EXPECT_NE(shiftJis.err.find("--markdown prints UTF-8"), std::string::npos) << shiftJis.err;
}

}  // namespace
}  // namespace ruleweave::test
