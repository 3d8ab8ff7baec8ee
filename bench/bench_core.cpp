// Conversion core benchmarks: a whole conversion of the largest table the
// measure admits, the measure alone, the code page 932 conversions of a
// finished table, the recognition of a text's encoding and format, and the
// number rules.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/conversion.h"
#include "core/conversion_state.h"
#include "core/cp932.h"
#include "core/encoding_detection.h"
#include "core/format_recognition.h"
#include "core/table_measure.h"

namespace {

using ruleweave::ConversionState;
using ruleweave::InputFormat;

constexpr int kMaxRecords = 4999;

// The vocabulary is written in UTF-8 and converted once, as the core counts
// code page 932 bytes.
std::vector<std::string> toCp932(const std::vector<const char*>& words) {
    std::vector<std::string> converted;
    for (const char* word : words) {
        converted.push_back(ruleweave::utf8ToCp932(word).bytes);
    }
    return converted;
}

// A realistic wide CSV table: a header and records of ten fields mixing
// Japanese text, half-width katakana, ASCII words, integers and decimals.
// Fixed seed, so every run measures the same text.
std::string wideTable(int records) {
    const auto names = toCp932({"佐藤太郎", "鈴木花子", "高橋一郎", "田中美咲", "伊藤健太",
                                "渡辺陽菜", "山本翔", "中村結衣", "佐々木大輔", "山口さくら"});
    const auto kana =
        toCp932({"ｻﾄｳ ﾀﾛｳ", "ｽｽﾞｷ ﾊﾅｺ", "ﾀｶﾊｼ ｲﾁﾛｳ", "ﾀﾅｶ ﾐｻｷ", "ｲﾄｳ ｹﾝﾀ", "ﾜﾀﾅﾍﾞ ﾋﾅ"});
    const auto cities = toCp932({"東京都千代田区", "大阪府大阪市北区", "愛知県名古屋市中区",
                                 "北海道札幌市中央区", "福岡県福岡市博多区", "沖縄県那覇市"});
    const auto notes = toCp932({"至急", "確認済み", "返品あり", "再入荷待ち", "初回注文"});
    const std::vector<std::string> products = {"keyboard", "mouse",  "monitor", "cable",
                                               "adapter",  "laptop", "printer", "scanner",
                                               "headset",  "router"};
    std::mt19937 random(20240601);
    const auto pick = [&random](const std::vector<std::string>& words) -> const std::string& {
        return words[random() % words.size()];
    };
    std::string text = "id,name,kana,city,product,quantity,price,amount,change,note\n";
    for (int record = 1; record < records; ++record) {
        const unsigned quantity = 1 + random() % 500;
        const unsigned cents = 100 + random() % 99900;
        const long change = static_cast<long>(random() % 100000) - 50000;
        text += std::to_string(record) + ',' + pick(names) + ',' + pick(kana) + ',' + pick(cities) +
                ',' + pick(products) + ',' + std::to_string(quantity) + ',' +
                std::to_string(cents / 100) + '.' + std::to_string(10 + cents % 90) + ',' +
                std::to_string(quantity * cents / 100) + ".00," + std::to_string(change / 1000) +
                '.' + std::to_string(100 + std::labs(change) % 900) + ',' + pick(notes) + ' ' +
                pick(products) + '-' + std::to_string(random() % 100) + '\n';
    }
    return text;
}

// The widest table: every record has 255 short numeric fields.
std::string fullWidthTable(int records) {
    std::mt19937 random(7);
    std::string text;
    for (int record = 0; record < records; ++record) {
        for (int field = 0; field < 255; ++field) {
            if (field > 0) {
                text += ',';
            }
            text += std::to_string(random() % 10000);
        }
        text += '\n';
    }
    return text;
}

ruleweave::SourceBuffer sourceOf(const std::string& text) {
    auto buffer = std::make_unique<char[]>(text.size() + 1);
    std::memcpy(buffer.get(), text.data(), text.size() + 1);
    return buffer;
}

// The table's bytes, every slice of them.
class StringOutput final : public ruleweave::TableOutput {
public:
    explicit StringOutput(std::string& text) : m_text(text) {}
    bool write(std::string_view bytes) override {
        m_text.append(bytes);
        return true;
    }

private:
    std::string& m_text;
};

// One conversion: the text measured, then every line written straight from
// it, its code page 932 bytes passed through as they are.
void convert(ConversionState& state, const std::string& source, std::string& table,
             InputFormat format = InputFormat::csv(),
             ruleweave::NumberRule numbers = ruleweave::NumberRule::Plain) {
    state.SourceText = sourceOf(source);
    ruleweave::ConversionRequest request;
    request.format = format;
    request.lineType = state.LineType;
    request.form.numbers = numbers;
    request.output = ruleweave::OutputEncoding::ShiftJis;
    table.clear();
    StringOutput output(table);
    if (ruleweave::convertLoadedText(state, request, true, output).outcome !=
        ruleweave::ConversionResult::Outcome::TableWritten) {
        throw std::runtime_error("benchmark table rejected");
    }
}

const std::string& wideSource() {
    static const std::string text = wideTable(kMaxRecords);
    return text;
}

const std::string& fullWidthSource() {
    static const std::string text = fullWidthTable(kMaxRecords);
    return text;
}

void BM_ConvertMaxTable(benchmark::State& bench, const std::string& source, int lineType,
                        InputFormat format) {
    ConversionState state;
    state.LineType = lineType;
    std::string table;
    for (auto _ : bench) {
        convert(state, source, table, format);
        benchmark::DoNotOptimize(table.data());
    }
    bench.SetBytesProcessed(bench.iterations() * static_cast<std::int64_t>(source.size()));
    bench.counters["table_bytes"] = static_cast<double>(table.size());
}
BENCHMARK_CAPTURE(BM_ConvertMaxTable, wide_10_fields_heavy, wideSource(), 1, InputFormat::csv())
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ConvertMaxTable, wide_10_fields_ascii, wideSource(), 4, InputFormat::csv())
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ConvertMaxTable, wide_10_fields_quoted, wideSource(), 1,
                  InputFormat::quotedCsv())
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ConvertMaxTable, full_255_fields, fullWidthSource(), 1, InputFormat::csv())
    ->Unit(benchmark::kMillisecond);

// The same conversion under each number rule: every cell is looked at once
// for its alignment.
void BM_ConvertNumberRule(benchmark::State& bench, const std::string& source,
                          ruleweave::NumberRule rule) {
    ConversionState state;
    std::string table;
    for (auto _ : bench) {
        convert(state, source, table, InputFormat::csv(), rule);
        benchmark::DoNotOptimize(table.data());
    }
    bench.SetBytesProcessed(bench.iterations() * static_cast<std::int64_t>(source.size()));
}
BENCHMARK_CAPTURE(BM_ConvertNumberRule, wide_plain, wideSource(), ruleweave::NumberRule::Plain)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ConvertNumberRule, wide_japanese, wideSource(),
                  ruleweave::NumberRule::Japanese)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ConvertNumberRule, full_255_fields_plain, fullWidthSource(),
                  ruleweave::NumberRule::Plain)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ConvertNumberRule, full_255_fields_japanese, fullWidthSource(),
                  ruleweave::NumberRule::Japanese)
    ->Unit(benchmark::kMillisecond);

// The format told from a first piece of 64 KiB, as a file's is: CSV, and the
// same records separated by TABs.
void BM_RecogniseFormat(benchmark::State& bench, char separator) {
    std::string text = wideSource().substr(0, 64 * 1024);
    text.resize(text.rfind('\n') + 1);
    if (separator != ',') {
        std::replace(text.begin(), text.end(), ',', separator);
    }
    for (auto _ : bench) {
        benchmark::DoNotOptimize(ruleweave::recogniseFormat(text, InputFormat::csv()));
    }
}
BENCHMARK_CAPTURE(BM_RecogniseFormat, csv, ',')->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RecogniseFormat, tab, '\t')->Unit(benchmark::kMicrosecond);

// The measure alone, to tell its share of a conversion from the writer's;
// plain and quoted CSV side by side on the same text, which has no quotes.
void BM_MeasureMaxTable(benchmark::State& bench, InputFormat format) {
    ConversionState state;
    state.SourceText = sourceOf(wideSource());
    const ruleweave::TableRequest request =
        ruleweave::tableRequest(format, 1, {}, ruleweave::WidthCounting::bytes());
    for (auto _ : bench) {
        ruleweave::WholeText text(state);
        benchmark::DoNotOptimize(ruleweave::ParseSource(state, request, text));
    }
    bench.SetBytesProcessed(bench.iterations() * static_cast<std::int64_t>(wideSource().size()));
}
BENCHMARK_CAPTURE(BM_MeasureMaxTable, plain_csv, InputFormat::csv())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MeasureMaxTable, quoted_csv, InputFormat::quotedCsv())
    ->Unit(benchmark::kMillisecond);

// The rendered wide table: with the ASCII line type mostly ASCII, with the
// heavy box-drawing lines mostly two-byte characters.
std::string renderedTable(int lineType) {
    ConversionState state;
    state.LineType = lineType;
    std::string table;
    convert(state, wideSource(), table);
    return table;
}

const std::string& asciiHeavyTable() {
    static const std::string text = renderedTable(4);
    return text;
}

const std::string& japaneseHeavyTable() {
    static const std::string text = renderedTable(1);
    return text;
}

void reportText(benchmark::State& bench, const std::string& input) {
    bench.SetBytesProcessed(bench.iterations() * static_cast<std::int64_t>(input.size()));
    std::size_t ascii = 0;
    for (const char byte : input) {
        ascii += static_cast<unsigned char>(byte) < 0x80;
    }
    bench.counters["ascii_share"] = static_cast<double>(ascii) / static_cast<double>(input.size());
}

// Code page 932 to UTF-8, as the command line prints and the window shows a table.
void BM_Cp932ToUtf8(benchmark::State& bench, const std::string& (*table)()) {
    const std::string& input = table();
    std::string out;
    for (auto _ : bench) {
        out.clear();
        ruleweave::appendCp932AsUtf8(input, out);
        benchmark::DoNotOptimize(out.data());
    }
    reportText(bench, input);
}
BENCHMARK_CAPTURE(BM_Cp932ToUtf8, ascii_heavy, asciiHeavyTable)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Cp932ToUtf8, japanese_heavy, japaneseHeavyTable)
    ->Unit(benchmark::kMicrosecond);

// UTF-8 to code page 932, as UTF-8 input is loaded and the window saves.
void BM_Utf8ToCp932(benchmark::State& bench, const std::string& (*table)()) {
    const std::string input = ruleweave::cp932ToUtf8(table());
    for (auto _ : bench) {
        benchmark::DoNotOptimize(ruleweave::utf8ToCp932(input).bytes.data());
    }
    reportText(bench, input);
}
BENCHMARK_CAPTURE(BM_Utf8ToCp932, ascii_heavy, asciiHeavyTable)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Utf8ToCp932, japanese_heavy, japaneseHeavyTable)
    ->Unit(benchmark::kMicrosecond);

// Code page 932 through Unicode and back, as the command line writes Shift_JIS.
void BM_Cp932ThroughUnicode(benchmark::State& bench, const std::string& (*table)()) {
    const std::string& input = table();
    std::string out;
    for (auto _ : bench) {
        out.clear();
        ruleweave::appendCp932ThroughUnicode(input, out);
        benchmark::DoNotOptimize(out.data());
    }
    reportText(bench, input);
}
BENCHMARK_CAPTURE(BM_Cp932ThroughUnicode, ascii_heavy, asciiHeavyTable)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Cp932ThroughUnicode, japanese_heavy, japaneseHeavyTable)
    ->Unit(benchmark::kMicrosecond);

// Texts the recognition reads to their end: the wide table in UTF-8 (3-byte
// sequences), Latin names in UTF-8 (2-byte only, each looked at closely) and
// Shift_JIS half-width katakana that are valid UTF-8 as well.
const std::string& japaneseUtf8() {
    static const std::string text = ruleweave::cp932ToUtf8(wideSource());
    return text;
}

std::string repeatedTo(std::size_t size, const std::string& lines) {
    std::string text;
    while (text.size() < size) {
        text += lines;
    }
    return text;
}

const std::string& latinUtf8() {
    static const std::string text =
        repeatedTo(japaneseUtf8().size(),
                   "AX\t\xc3\x85land Islands\nCI\tC\xc3\xb4te d'Ivoire\nCW\tCura\xc3\xa7"
                   "ao\n"
                   "FR\tFrance\nRE\tR\xc3\xa9union\nST\tSao Tome & Principe\n");
    return text;
}

const std::string& katakanaShiftJis() {
    static const std::string text = repeatedTo(
        japaneseUtf8().size(), "ID,\xc3\xa8\xc4\xb3\n1,\xc4\xb3\n12345,\xc3\xa8 \xc3\xa8\n");
    return text;
}

void BM_RecogniseEncoding(benchmark::State& bench, const std::string& (*text)()) {
    const std::string& input = text();
    ruleweave::TextEncoding chosen = ruleweave::TextEncoding::ShiftJis;
    for (auto _ : bench) {
        chosen = ruleweave::recogniseEncoding(input);
        benchmark::DoNotOptimize(chosen);
    }
    reportText(bench, input);
    bench.counters["utf8"] = chosen == ruleweave::TextEncoding::Utf8 ? 1 : 0;
}
BENCHMARK_CAPTURE(BM_RecogniseEncoding, japanese_utf8, japaneseUtf8)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RecogniseEncoding, latin_utf8, latinUtf8)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RecogniseEncoding, katakana_shift_jis, katakanaShiftJis)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
