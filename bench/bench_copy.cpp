// コピー of a whole large table in the text area: the copy itself, which
// makes the HTML flavour only when a program asks for it, against making the
// HTML at once as the copy used to (the selection's fragment and its <pre>),
// and the HTML as a program asking for it gets it. One table, of 4999
// records by RULEWEAVE_BENCH_FIELDS fields (default 64) of about 16 bytes,
// RULEWEAVE_BENCH_REPEAT times over (default 1); with RULEWEAVE_BENCH_BYTES,
// every field that many ASCII letters instead (255: the window's largest
// table, 878 MB of text).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocumentFragment>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "core/conversion.h"
#include "core/source_loading.h"
#include "platform/memo.h"
#include "platform/preformatted_html.h"

namespace {

using namespace ruleweave;

class TableText final : public TableOutput {
public:
    bool write(std::string_view bytes) override {
        utf8 += bytes;
        return true;
    }
    std::string utf8;
};

QString largeTable() {
    const char* fields = std::getenv("RULEWEAVE_BENCH_FIELDS");
    const int columns = fields != nullptr ? std::atoi(fields) : 64;
    const char* repeat = std::getenv("RULEWEAVE_BENCH_REPEAT");
    const int times = repeat != nullptr ? std::max(1, std::atoi(repeat)) : 1;
    const char* bytes = std::getenv("RULEWEAVE_BENCH_BYTES");
    const std::string letters(bytes != nullptr ? std::atoi(bytes) : 0, 'x');
    std::string csv;
    for (int record = 0; record < 4999; ++record) {
        for (int column = 0; column < columns; ++column) {
            csv += column == 0 ? "" : ",";
            if (!letters.empty()) {
                csv += letters;
                continue;
            }
            for (int time = 0; time < times; ++time) {
                csv += record % 2 == 0 ? "品名テキスト" + std::to_string(column) : "1234567.5";
            }
        }
        csv += '\n';
    }
    ConversionState state;
    state.SourceText = makeSourceText(csv, InputEncoding::Utf8, &state.sourceForms);
    TableText table;
    convertLoadedText(state, ConversionRequest{}, true, table);
    return QString::fromStdString(table.utf8);
}

Memo& filledMemo() {
    static Memo* memo = [] {
        auto* made = new Memo;
        made->setPlainText(largeTable());
        made->selectAll();
        return made;
    }();
    return *memo;
}

void copyOfferingHtmlWhenAsked(benchmark::State& state) {
    Memo& memo = filledMemo();
    for (auto _ : state) {
        memo.copy();
    }
    state.counters["text MB"] = static_cast<double>(memo.document()->characterCount()) / 1e6;
}

void copyMakingHtmlAtOnce(benchmark::State& state) {
    Memo& memo = filledMemo();
    for (auto _ : state) {
        const QString text = memo.textCursor().selection().toPlainText();
        auto* data = new QMimeData;
        data->setText(text);
        data->setHtml(preformattedHtml(text, memo.font()));
        QGuiApplication::clipboard()->setMimeData(data);
    }
}

void htmlAskedForAfterTheCopy(benchmark::State& state) {
    Memo& memo = filledMemo();
    for (auto _ : state) {
        state.PauseTiming();
        memo.copy();
        state.ResumeTiming();
        benchmark::DoNotOptimize(QGuiApplication::clipboard()->mimeData()->html().size());
    }
}

BENCHMARK(copyOfferingHtmlWhenAsked)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(copyMakingHtmlAtOnce)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(htmlAskedForAfterTheCopy)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
