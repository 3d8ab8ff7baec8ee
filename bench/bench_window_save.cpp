// 保存 of a large table in the window: the time, the longest stretch without
// handling pending events, and the peak memory against the memory before the
// save; beside it, in the same run, the earlier way that converted copies of
// the whole text (the text, its CR LF form, UTF-8, code page 932, the write).
//
//   bench_window_save [RECORDS [FIELDS [BYTES]]]   (default 4999 255 255)
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>

#include "bench/idle_browser.h"
#include "core/cp932.h"
#include "platform/file_replacing.h"
#include "platform/memo.h"
#include "platform/message_box.h"
#include "platform/modal_dialogs.h"
#include "ui/U_ruleweave.h"

namespace {

using namespace ruleweave;

// A field of /proc/self/status in MiB.
double statusMiB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string wanted = std::string(field) + ':';
    while (std::getline(status, line)) {
        if (line.rfind(wanted, 0) == 0) {
            return std::stod(line.substr(wanted.size())) / 1024.0;
        }
    }
    return 0;
}

// The peak resident memory counts from now on.
void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

struct Measured {
    double seconds = 0;
    double beforeMiB = 0;
    double peakMiB = 0;
    double longestGapMs = 0;
};

// Runs `save`, sampling the gaps between event looks with a 0 ms timer.
template <typename Save>
Measured measure(Save save) {
    Measured measured;
    QCoreApplication::processEvents();
    measured.beforeMiB = statusMiB("VmRSS");
    resetPeak();
    QElapsedTimer sinceLastLook;
    QTimer probe;
    probe.setInterval(0);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        measured.longestGapMs = std::max(measured.longestGapMs, sinceLastLook.nsecsElapsed() / 1e6);
        sinceLastLook.restart();
    });
    probe.start();
    QElapsedTimer clock;
    clock.start();
    sinceLastLook.start();
    save();
    measured.seconds = clock.nsecsElapsed() / 1e9;
    // The whole save was one stretch where no event was looked at.
    measured.longestGapMs = std::max(measured.longestGapMs, sinceLastLook.nsecsElapsed() / 1e6);
    probe.stop();
    measured.peakMiB = statusMiB("VmHWM");
    return measured;
}

void print(const char* way, const Measured& measured) {
    std::printf(
        "%-22s %7.2f s  before %8.0f MiB  peak %8.0f MiB  peak/before %5.2f  "
        "longest unanswered %8.0f ms\n",
        way, measured.seconds, measured.beforeMiB, measured.peakMiB,
        measured.peakMiB / measured.beforeMiB, measured.longestGapMs);
}

bool sameFiles(const QString& a, const QString& b) {
    QFile first(a);
    QFile second(b);
    if (!first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly) ||
        first.size() != second.size()) {
        return false;
    }
    while (!first.atEnd()) {
        if (first.read(1 << 20) != second.read(1 << 20)) {
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ruleweave"));
    const int records = argc > 1 ? std::atoi(argv[1]) : 4999;
    const int fields = argc > 2 ? std::atoi(argv[2]) : 255;
    const int bytes = argc > 3 ? std::atoi(argv[3]) : 255;

    QTemporaryDir work;
    TF_Main::Options options;
    options.makeBrowser = [](QWidget* parent) { return new IdleBrowser(parent); };
    options.settingsPath = work.filePath(QStringLiteral("ruleweave.INI"));
    TF_Main window(options);
    window.resize(650, 450);
    window.show();
    MessageBox::setResponder([](const MessageBox::Request& request) {
        std::fprintf(stderr, "message: %s\n", request.text.toUtf8().constData());
        return MessageBox::Result::Ok;
    });

    // The lines such a table has in heavy rules, full-width text in every
    // field; a file this large is more than the window reads, but a text
    // area can hold it (pasted, or converted from several files).
    const int fullWidth = bytes / 2;
    const QString cell = QString(fullWidth, QChar(0x8868)) +
                         QString(bytes - 2 * fullWidth + 1, QLatin1Char('a'));  // evened
    const QString rule = QString((bytes + 1) / 2, QChar(0x2501));
    QString data = QStringLiteral("┃");
    QString middle = QStringLiteral("┣");
    for (int f = 0; f < fields; ++f) {
        data += cell + QStringLiteral("┃");
        middle += rule + (f + 1 < fields ? QStringLiteral("╋") : QStringLiteral("┫"));
    }
    QStringList batch;
    for (int line = 0; line < 2 * records + 1; ++line) {
        batch.append(line % 2 == 1 ? data : middle);
        if (batch.size() == 256 || line == 2 * records) {
            window.Memo1->addLines(batch, Memo::UndoStep::JoinPrevious);
            batch.clear();
        }
    }
    std::printf("table: %d records x %d fields x %d bytes, %d lines in the text area\n", records,
                fields, bytes, window.Memo1->lineCount());

    const QString streamed = work.filePath(QStringLiteral("streamed.txt"));
    SaveDialog::setResponder([&](const QString&) { return std::optional<QString>(streamed); });
    print("streamed (N3Click)", measure([&] { window.N3Click(); }));
    std::printf("file: %.0f MiB\n", QFile(streamed).size() / 1048576.0);

    const QString whole = work.filePath(QStringLiteral("whole.txt"));
    print("earlier: whole copies", measure([&] {
              const std::string utf8 = window.Memo1->textWithCrLf().toStdString();
              const Cp932Text encoded = utf8ToCp932(utf8);
              replaceFileContents(whole, QByteArray::fromStdString(encoded.bytes));
          }));
    std::printf("same bytes: %s\n", sameFiles(streamed, whole) ? "yes" : "NO");
    std::printf("targets: peak/before at most 1.50, longest unanswered at most 1000 ms\n");
    return 0;
}
