// Opening a large file into an empty text area, from the handler's start to
// its return, against one setPlainText of the same table; and the longest
// stretch without handling pending events during the output. Also reading
// the file for the window against the loader reading it.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "bench/idle_browser.h"
#include "platform/fonts.h"
#include "platform/memo.h"
#include "platform/message_box.h"
#include "platform/modal_dialogs.h"
#include "platform/source_file_reader.h"
#include "ui/U_ruleweave.h"

namespace {

using namespace ruleweave;

// Restarts `clock` when the watched text area is disabled for the output.
class OutputStartWatch : public QObject {
public:
    // Keeps references, so the text area and the clock must outlive the watch. Installing the
    // filter makes Qt pass each event of the text area through eventFilter() first.
    OutputStartWatch(QWidget& textArea, QElapsedTimer& clock)
        : m_textArea(textArea), m_clock(clock) {
        textArea.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // Qt sends this event for enabling as well as disabling, after the state has changed; the
        // isEnabled() test lets only the disabling restart the clock. The base class result lets
        // the event travel on to the text area.
        if (event->type() == QEvent::EnabledChange && !m_textArea.isEnabled()) {
            m_clock.restart();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget& m_textArea;
    QElapsedTimer& m_clock;
};

// Empty when the variable is unset; main() relies on that to stop before a benchmark runs.
QString sampleFile() {
    const char* path = std::getenv("RULEWEAVE_BENCH_CSV");
    return path != nullptr ? QString::fromLocal8Bit(path) : QString();
}

// Built on the first call, which must come after main() has made the QApplication. Both benchmarks
// share this one window and it is not deleted, so each clears the text area itself.
TF_Main& window() {
    static TF_Main* instance = [] {
        TF_Main::Options options;
        options.makeBrowser = [](QWidget* parent) { return new IdleBrowser(parent); };
        options.settingsPath = QStringLiteral("/tmp/ruleweave-bench.INI");
        auto* created = new TF_Main(options);
        created->resize(650, 450);
        created->show();
        return created;
    }();
    return *instance;
}

void BM_OpenIntoEmptyTextArea(benchmark::State& state) {
    TF_Main& main = window();
    const QString file = sampleFile();
    OpenDialog::setResponder([&](const QString&) { return std::optional<QString>(file); });
    MessageBox::setResponder([&](const MessageBox::Request& request) {
        state.SkipWithError(request.text.toStdString().c_str());
        return MessageBox::Result::Ok;
    });

    // The longest time between two looks at the pending events during the
    // output, which starts when the text area is disabled.
    QElapsedTimer sinceLastLook;
    double longestGapMs = 0;
    OutputStartWatch outputStart(*main.Memo1, sinceLastLook);
    QTimer probe;
    // A zero interval fires whenever the event loop has handled what was pending, so each tick
    // marks one look at the events.
    probe.setInterval(0);
    QObject::connect(&probe, &QTimer::timeout, &main, [&] {
        // The gap is read before the restart below. Ticks at 4 and 19 ms after the disabling give
        // gaps of 4 and 15 ms, so 15 is kept; 15,000,000 ns / 1e6 = 15.
        if (main.isBusy() && !main.Memo1->isEnabled()) {
            longestGapMs = std::max(longestGapMs, sinceLastLook.nsecsElapsed() / 1e6);
        }
        sinceLastLook.restart();
    });

    // One conversion first, so that both benchmarks compare warm runs.
    main.N1Click();
    probe.start();
    for (auto _ : state) {
        // Clearing and the events it leaves pending are handled with the timing paused, so they
        // are not charged to the next opening.
        state.PauseTiming();
        main.Memo1->clear();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        main.N1Click();
    }
    probe.stop();
    state.counters["lines"] = main.Memo1->lineCount();
    state.counters["longest_event_gap_ms"] = longestGapMs;
}
BENCHMARK(BM_OpenIntoEmptyTextArea)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_SetPlainTextOfTheSameTable(benchmark::State& state) {
    TF_Main& main = window();
    main.Memo1->clear();
    OpenDialog::setResponder([](const QString&) { return std::optional<QString>(sampleFile()); });
    main.N1Click();
    // Taken from the text area after a real opening, so setPlainText() gets exactly the text that
    // opening produced.
    const QString table = main.Memo1->toPlainText();
    for (auto _ : state) {
        state.PauseTiming();
        main.Memo1->clear();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        main.Memo1->setPlainText(table);
    }
    state.counters["lines"] = main.Memo1->lineCount();
}
BENCHMARK(BM_SetPlainTextOfTheSameTable)->Unit(benchmark::kMillisecond)->Iterations(10);

// Reading the sample for the window (a child process and a pipe, read as a
// stream is) against the loader reading the open file itself, as
// ruleweave-cli does: what never waiting on a file costs.
void BM_ReadSampleForTheWindow(benchmark::State& state) {
    QWidget window;
    QWidget textArea(&window);
    SourceFileReader reader(&window, &textArea, std::chrono::seconds(5));
    ConversionState conversion;
    conversion.FileName = QFile::encodeName(sampleFile()).toStdString();
    for (auto _ : state) {
        benchmark::DoNotOptimize(reader.load(conversion, InputEncoding::Auto, false).ok());
    }
    state.counters["bytes"] = static_cast<double>(std::strlen(conversion.SourceText.get()));
}
BENCHMARK(BM_ReadSampleForTheWindow)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_ReadSampleAsTheLoaderDoes(benchmark::State& state) {
    ConversionState conversion;
    conversion.FileName = QFile::encodeName(sampleFile()).toStdString();
    for (auto _ : state) {
        benchmark::DoNotOptimize(LoadSourceFile(conversion, InputEncoding::Auto).ok());
    }
    state.counters["bytes"] = static_cast<double>(std::strlen(conversion.SourceText.get()));
}
BENCHMARK(BM_ReadSampleAsTheLoaderDoes)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ruleweave"));
    // The program's fonts, as main() registers them.
    ruleweave::registerFontSubstitutions();
    if (sampleFile().isEmpty()) {
        std::fprintf(stderr,
                     "Set RULEWEAVE_BENCH_CSV to the sample file (bench/window-output.sh does).\n");
        return 2;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
