#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "core/conversion.h"
#include "core/parse_result.h"

// The lines ruleweave-cli adds to the desktop program's messages: usage
// errors, and where and why a file or a text was refused. They are in
// Japanese or English as the locale says; the desktop program's own texts
// stay as they are.
namespace ruleweave::cli {

enum class Language { English, Japanese };

// Japanese when the first of LC_ALL, LC_MESSAGES and LANG that is set (and not
// empty) starts with "ja", as a program's messages follow the locale;
// English otherwise. A null pointer is an unset variable.
Language languageOf(const char* lcAll, const char* lcMessages, const char* lang) noexcept;
// The language the environment of this process asks for.
Language environmentLanguage() noexcept;

// One text in both languages; "{1}", "{2}" ... stand for the values.
struct Wording {
    const char* english;
    const char* japanese;
};

std::string worded(Language language, const Wording& wording,
                   std::initializer_list<std::string_view> values = {});

namespace wording {

inline constexpr Wording kTryHelp{"Try 'ruleweave-cli --help'.",
                                  "詳しくは 'ruleweave-cli --help' を実行してください。"};

inline constexpr Wording kUnknownOption{"unknown option '{1}'", "不明なオプション '{1}' です"};
inline constexpr Wording kAmbiguousOption{"option '{1}' is ambiguous: {2}",
                                          "オプション '{1}' は曖昧です: {2}"};
inline constexpr Wording kNeedsValue{"option '{1}' needs a value",
                                     "オプション '{1}' には値が必要です"};
inline constexpr Wording kTakesNoValue{"option '{1}' takes no value",
                                       "オプション '{1}' は値を取りません"};
inline constexpr Wording kBadValue{"option '{1}' does not take '{2}' (one of: {3})",
                                   "オプション '{1}' に '{2}' は指定できません (使える値: {3})"};
inline constexpr Wording kTwoFiles{"one FILE at most: '{1}' and '{2}' given",
                                   "FILE は一つだけです: '{1}' と '{2}' が指定されました"};
inline constexpr Wording kTerminalShiftJis{
    "--layout terminal prints UTF-8, not --output-encoding shift_jis",
    "--layout terminal は UTF-8 で出力します (--output-encoding shift_jis とは併用できません)"};
inline constexpr Wording kMarkdownShiftJis{
    "--markdown prints UTF-8, not --output-encoding shift_jis",
    "--markdown は UTF-8 で出力します (--output-encoding shift_jis とは併用できません)"};
inline constexpr Wording kMarkdownCells{
    "--markdown writes a table, not --to csv or --to tab",
    "--markdown は表を出力します (--to csv、--to tab とは併用できません)"};
inline constexpr Wording kNoTable{"no ruled or Markdown table in {1}",
                                  "{1} に罫線の表も Markdown の表もありません"};
inline constexpr Wording kQuotedTab{"--quoted reads CSV only, not -f tab",
                                    "--quoted は CSV 専用です (-f tab とは併用できません)"};

inline constexpr Wording kCannotReadFile{"cannot read '{1}': {2}", "'{1}' を読めません: {2}"};
inline constexpr Wording kCannotReadStandardInput{"cannot read standard input: {1}",
                                                  "標準入力を読めません: {1}"};
inline constexpr Wording kNoSuchFile{"no such file", "そのようなファイルはありません"};
inline constexpr Wording kIsDirectory{"it is a directory", "ディレクトリです"};
inline constexpr Wording kNoPermission{"no permission to read it", "読み取りの権限がありません"};
inline constexpr Wording kNotDirectoryOnPath{"a part of its path is not a directory",
                                             "パスの途中にディレクトリでないものがあります"};
inline constexpr Wording kTooManyLinks{"too many symbolic links on its path",
                                       "パスのシンボリックリンクが多すぎます"};
inline constexpr Wording kNameTooLong{"its name is too long", "名前が長すぎます"};
inline constexpr Wording kTooManyOpenFiles{"too many open files", "開いているファイルが多すぎます"};

inline constexpr Wording kStandardInput{"standard input", "標準入力"};
inline constexpr Wording kNoTemporaryFile{"cannot keep {1} in a temporary file in '{2}': {3}",
                                          "{1} を一時ファイルとして '{2}' に置けません: {3}"};

// Where a text broke a limit; the last value is kLimitsLifted where
// --no-limits lifts that limit, else empty.
inline constexpr Wording kTooManyRecords{
    "line {1}: record {2} is past the limit of {3} records{4}",
    "{1} 行目: {2} 件目のレコードが上限の {3} 件を超えています{4}"};
inline constexpr Wording kTooManyFields{
    "line {1}: field {2} is past the limit of {3} fields in a record{4}",
    "{1} 行目: {2} 番目のフィールドが 1 レコードの上限 {3} 個を超えています{4}"};
inline constexpr Wording kFieldTooLong{
    "line {1}, field {2}: {3} bytes in Shift_JIS, past the limit of {4} bytes in a field{5}",
    "{1} 行目 {2} 番目のフィールド: Shift_JIS で {3} バイトあり、1 フィールドの上限 {4} "
    "バイトを超えています{5}"};
inline constexpr Wording kStreamTooLong{
    "more than {1} MiB of text from a stream, the most it may bring{2}",
    "ストリームからのテキストが上限の {1} MiB を超えています{2}"};
inline constexpr Wording kLimitsLifted{"; --no-limits lifts the limits",
                                       "。--no-limits で上限がなくなります"};
inline constexpr Wording kOpenQuote{
    "line {1}, field {2}: its opening quote is never closed",
    "{1} 行目 {2} 番目のフィールド: 開いた引用符が閉じられていません"};
inline constexpr Wording kOutOfMemory{"the text does not fit in memory",
                                      "テキストがメモリに収まりません"};

// Characters Shift_JIS cannot hold, written as "?": {1} the file, {2} how
// many, {3} the first, {4} its code point, {5} its line, {6} its field.
inline constexpr Wording kReplacedCharacter{
    "{1}: 1 character that Shift_JIS cannot hold was written as \"?\": \"{3}\" ({4}), line "
    "{5}, field {6}",
    "{1}: Shift_JIS にない文字 1 個を \"?\" にしました: {5} 行目 {6} 番目のフィールドの "
    "\"{3}\" ({4})"};
inline constexpr Wording kReplacedCharacters{
    "{1}: {2} characters that Shift_JIS cannot hold were written as \"?\"; the first is "
    "\"{3}\" ({4}), line {5}, field {6}",
    "{1}: Shift_JIS にない文字 {2} 個を \"?\" にしました。最初の文字は {5} 行目 {6} "
    "番目のフィールドの \"{3}\" ({4}) です"};

// Characters outside JIS X 0208 that --mail-safe has no form for: {1} the
// file, {2} how many, {3} the first, {4} its code point, {5} its line, {6}
// its field.
inline constexpr Wording kKeptMailUnsafe{
    "{1}: 1 character that a Japanese mail may break has no mail-safe form and was kept: "
    "\"{3}\" ({4}), line {5}, field {6}",
    "{1}: メールで化けるおそれのある文字 1 個に置き換える形がなく、そのままにしました: {5} "
    "行目 {6} 番目のフィールドの \"{3}\" ({4})"};
inline constexpr Wording kKeptMailUnsafes{
    "{1}: {2} characters that a Japanese mail may break have no mail-safe form and were kept; "
    "the first is \"{3}\" ({4}), line {5}, field {6}",
    "{1}: メールで化けるおそれのある文字 {2} 個に置き換える形がなく、そのままにしました。"
    "最初の文字は {5} 行目 {6} 番目のフィールドの \"{3}\" ({4}) です"};

// A table --fit could not bring within its width: {1} the file, {2} the
// table's width, {3} the width asked.
inline constexpr Wording kStillTooWide{
    "{1}: the table is {2} wide, wider than {3}, with its columns as narrow as they can be",
    "{1}: 列をできるだけ狭くしても、表の幅 {2} は {3} に収まりません"};
// What a text lost on its way in, said as what Shift_JIS could not hold is.
inline constexpr Wording kInvalidUtf8Byte{
    "{1}: 1 byte that is not UTF-8 was written as \"?\": line {3}, field {4}",
    "{1}: UTF-8 でないバイト 1 個を \"?\" にしました: {3} 行目 {4} 番目のフィールド"};
inline constexpr Wording kInvalidUtf8Bytes{
    "{1}: {2} bytes that are not UTF-8 were written as \"?\"; the first is on line {3}, "
    "field {4}",
    "{1}: UTF-8 でないバイト {2} 個を \"?\" にしました。最初のバイトは {3} 行目 {4} "
    "番目のフィールドにあります"};
inline constexpr Wording kCutAtNul{
    "{1}: the text ends at a NUL byte on line {2}; the rest was not read",
    "{1}: {2} 行目の NUL バイトでテキストが終わっています。その後は読んでいません"};

}  // namespace wording

// A file name as messages show it: control characters (C0, DEL and, in
// UTF-8, C1), which a terminal would act on, written visibly: "\n", "\r",
// "\t", otherwise "\xHH" for each byte. Every other byte is left as it is.
std::string visibleName(std::string_view name);

// Why a file could not be opened or read, from the failed call's errno.
std::string readFailureReason(Language language, int systemError);

// The line that says how many characters Shift_JIS could not hold in the
// table of `file`, and where the first one is.
std::string replacedCharacters(Language language, const std::string& file,
                               const ReplacedCharacters& replaced);
// The bytes of a UTF-8 text that were no UTF-8 and became "?".
std::string invalidUtf8Bytes(Language language, const std::string& file,
                             const ConversionResult::InvalidBytes& invalid);
// A text cut at a NUL byte on `line`.
std::string cutAtNul(Language language, const std::string& file, std::uint64_t line);

// The line that says how many characters outside JIS X 0208 --mail-safe
// kept in the table of `file`, and where the first one is.
std::string keptMailUnsafe(Language language, const std::string& file,
                           const ConversionResult::MailUnsafeCharacters& kept);

// The line that says the table of `file` is `width` wide, past `fitWidth`.
std::string stillTooWide(Language language, const std::string& file, std::size_t width,
                         int fitWidth);

// The line that says where and why the parse refused a text, `limitsLifted`
// where --no-limits would take the text; empty where there is nothing to add.
std::string refusalPlace(Language language, const ParseResult& parse, const TableLimits& limits,
                         bool limitsLifted);

}  // namespace ruleweave::cli
