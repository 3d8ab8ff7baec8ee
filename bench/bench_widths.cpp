// Terminal widths: utf8Columns over long UTF-8 texts, as the terminal layout
// counts the cells of a Unicode table, next to displayColumns over the same
// Japanese text in code page 932.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/cp932.h"
#include "core/display_width.h"

namespace {

using ruleweave::AmbiguousWidth;

// About 64 KiB of the words repeated, each cell followed by a comma as in a
// CSV line.
std::string repeated(const std::vector<const char*>& words) {
    std::string text;
    for (std::size_t i = 0; text.size() < 65536; ++i) {
        text += words[i % words.size()];
        text += ',';
    }
    return text;
}

const std::string& japaneseText() {
    static const std::string text =
        repeated({"佐藤太郎", "東京都千代田区丸の内", "確認済み", "ｻﾄｳ ﾀﾛｳ", "再入荷待ち",
                  "１２３４", "大阪府大阪市北区梅田", "①", "初回注文", "キーボード"});
    return text;
}

const std::string& japaneseCp932() {
    static const std::string text = ruleweave::utf8ToCp932(japaneseText()).bytes;
    return text;
}

const std::string& latinText() {
    static const std::string text =
        repeated({"Café crème", "Ångström", "naïve façade", "Łódź", "São Paulo", "Zürich", "résumé",
                  "Dvořák", "e\u0301te\u0301", "Ελλάδα", "Жук"});
    return text;
}

const std::string& mixedText() {
    static const std::string text = repeated(
        {"한국어 텍스트", "简体中文", "日本語のテキスト", "Ещё один жук", "Café", "😀🎉", "👍🏻",
         "👨‍👩‍👧", "🇯🇵", "𠮷野家", "Δοκιμή", "e\u0301", "price 12.50"});
    return text;
}

void report(benchmark::State& bench, const std::string& text) {
    bench.SetBytesProcessed(bench.iterations() * static_cast<std::int64_t>(text.size()));
}

void BM_Utf8Columns(benchmark::State& bench, const std::string& (*text)()) {
    const std::string& input = text();
    for (auto _ : bench) {
        benchmark::DoNotOptimize(ruleweave::utf8Columns(input, AmbiguousWidth::Narrow));
    }
    report(bench, input);
}
BENCHMARK_CAPTURE(BM_Utf8Columns, japanese, japaneseText)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Utf8Columns, latin_accents, latinText)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Utf8Columns, mixed_scripts, mixedText)->Unit(benchmark::kMicrosecond);

// The same Japanese text as the code page 932 the desktop data path holds.
void BM_DisplayColumns(benchmark::State& bench, const std::string& (*text)()) {
    const std::string& input = text();
    for (auto _ : bench) {
        benchmark::DoNotOptimize(ruleweave::displayColumns(input, AmbiguousWidth::Narrow));
    }
    report(bench, input);
}
BENCHMARK_CAPTURE(BM_DisplayColumns, japanese_cp932, japaneseCp932)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
