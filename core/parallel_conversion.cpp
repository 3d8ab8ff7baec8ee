#include "parallel_conversion.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "file_descriptor.h"
#include "output_encoding.h"
#include "record_reader.h"
#include "ruled_table_writer.h"
#include "rules.h"
#include "table_measure.h"
#include "utf16.h"

namespace ruleweave {

namespace {

using Outcome = ConversionResult::Outcome;

// Each stretch is read through a buffer of this size, as the whole text is.
constexpr std::size_t kPieceBytes = 64 * 1024;
// A stretch this many times its usual length holds a line too long to share out.
constexpr std::uint64_t kLongLineStretches = 8;

struct Stretch {
    std::uint64_t from = 0;
    std::uint64_t length = 0;
};

// A thread's pieces of `stretch`: the same buffer from stretch to stretch,
// so that a long line grows it once.
SourcePieces& piecesOf(std::optional<SourcePieces>& own, const SourcePieces& text,
                       const Stretch& stretch) {
    if (own) {
        own->moveToStretch(stretch.from, stretch.length);
    } else {
        own.emplace(text, stretch.from, stretch.length, kPieceBytes);
    }
    return *own;
}

// The `length` bytes of text cut after the first line feed past every
// `bytes` bytes: a line longer than that is one stretch.
std::vector<Stretch> stretchesOf(const SourcePieces& pieces, std::uint64_t length,
                                 std::size_t bytes) {
    std::vector<Stretch> stretches;
    for (std::uint64_t from = 0; from < length;) {
        const std::uint64_t nominal = from + std::max<std::size_t>(bytes, 1);
        const std::uint64_t end =
            nominal >= length ? length : std::min(length, pieces.lineStartFrom(nominal));
        stretches.push_back({from, end - from});
        from = end;
    }
    return stretches;
}

// Whether a line is many stretches long: one thread would hold its buffers,
// several times its length, while the others wait, and the memory each
// thread's allocator keeps would add up; one pass is as fast and holds the
// line once.
bool holdLongLines(const std::vector<Stretch>& stretches, const ParallelWork& work) {
    const std::uint64_t longest = kLongLineStretches * work.stretchBytes;
    return std::any_of(stretches.begin(), stretches.end(),
                       [longest](const Stretch& stretch) { return stretch.length > longest; });
}

// A state for one stretch: the table's source, no text of its own.
ConversionState stateLike(const ConversionState& state) {
    ConversionState part;
    part.sourceCode = state.sourceCode;
    part.sourceForms = state.sourceForms;
    return part;
}

// What the measure found in one stretch.
struct StretchMeasure {
    bool ok = false;  // measured whole, refused nowhere
    std::int32_t records = 0;
    std::int32_t columns = 0;
    std::vector<std::int32_t> widths;
    std::vector<std::uint32_t> heights;
    bool mayHoldControls = true;  // the measure found no text free of them
    Cp932Replacements replaced;
    InvalidUtf8 invalid;
    std::uint64_t given = 0;  // bytes of text the stretch gave
};

// More threads than this contend for the page cache and the memory more
// than they add, and each holds a few stretches' lines.
constexpr unsigned kMostThreads = 8;

unsigned threadsFor(const ParallelWork& work, std::size_t stretches) {
    const unsigned cores =
        std::min(kMostThreads, std::max(1u, std::thread::hardware_concurrency()));
    const unsigned wanted = work.threads > 0 ? work.threads : cores;
    return static_cast<unsigned>(std::min<std::size_t>(wanted, stretches));
}

// Runs work(thread) on `threads` threads, this one among them, and waits for
// all; where the system starts fewer, the work is shared among those.
template <typename Work>
void onThreads(unsigned threads, Work work) {
    std::vector<std::thread> started;
    for (unsigned thread = 1; thread < threads; ++thread) {
        try {
            started.emplace_back(work, thread);
        } catch (const std::system_error&) {
            break;
        }
    }
    work(0u);
    for (std::thread& thread : started) {
        thread.join();
    }
}

class PartedConversion {
public:
    PartedConversion(ConversionState& state, const ConversionRequest& request,
                     const TableRequest& table, const SourcePieces& pieces, const FileWatch& watch,
                     bool decodedFromUnicode)
        : m_state(state),
          m_request(request),
          m_table(table),
          m_format(table.format),
          m_counting(table.counting),
          m_pieces(pieces),
          m_watch(watch),
          m_form{request.output, decodedFromUnicode, state.sourceForms},
          m_stretches(stretchesOf(pieces, pieces.length(), request.parallel.stretchBytes)),
          m_threads(threadsFor(request.parallel, m_stretches.size())) {}

    // The table measured stretch by stretch and combined into the state;
    // false where one pass must tell what became of the text.
    bool measure() {
        std::vector<StretchMeasure> measures(m_stretches.size());
        std::atomic<std::size_t> next{0};
        onThreads(m_threads, [&](unsigned) {
            std::optional<SourcePieces> own;
            for (std::size_t index = next++; index < m_stretches.size(); index = next++) {
                measures[index] = measureStretch(m_stretches[index], own);
            }
        });
        if (m_watch.changed()) {
            return false;
        }
        return combine(measures);
    }

    unsigned threads() const noexcept { return m_threads; }
    const TableMeasures& measures() const noexcept { return m_measures; }

    bool holdsLongLines() const noexcept { return holdLongLines(m_stretches, m_request.parallel); }

    // The lines of every stretch, written in order.
    Outcome write(TableOutput& output) {
        const RuleLines rules = DrawRules(m_measures, *m_table.glyphs, m_table.glyphWidth);
        std::string separator;
        encodeLines(rules.separator + std::string(m_request.lineEnd), separator);
        Outcome outcome = Outcome::TableWritten;
        std::exception_ptr failure;
        // Each thread fills stretches a window ahead of the one being written.
        const std::size_t window = m_threads;
        std::vector<Finished> finished(window);
        std::mutex mutex;
        std::condition_variable changed;
        std::size_t written = 0;
        bool stop = false;
        std::atomic<std::size_t> next{0};
        // Buffers written out come back here to be filled again: no fresh
        // pages to map for each stretch.
        std::vector<std::string> spare;
        const auto fill = [&](unsigned) {
            std::optional<SourcePieces> own;
            for (std::size_t index = next++; index < m_stretches.size(); index = next++) {
                Finished done;
                {
                    std::unique_lock<std::mutex> lock(mutex);
                    changed.wait(lock, [&] { return stop || index < written + window; });
                    if (stop) {
                        return;
                    }
                    if (!spare.empty()) {
                        done.lines = std::move(spare.back());
                        spare.pop_back();
                    }
                }
                try {
                    done.whole = writeStretch(index, separator, own, done.lines);
                } catch (...) {
                    done.failure = std::current_exception();
                }
                done.ready = true;
                const std::lock_guard<std::mutex> lock(mutex);
                finished[index % window] = std::move(done);
                changed.notify_all();
            }
        };
        // Where one stretch's lines are all written: whether to go on.
        const auto deliver = [&](Finished& done) {
            if (done.failure) {
                failure = done.failure;
                return false;
            }
            // What was written stays: the table ends unfinished.
            if (!output.write(done.lines)) {
                outcome = Outcome::WriteFailed;
                return false;
            }
            if (!done.whole) {
                outcome = Outcome::TextChanged;
                return false;
            }
            return true;
        };
        std::vector<std::thread> started;
        for (unsigned thread = 0; thread < m_threads; ++thread) {
            try {
                started.emplace_back(fill, thread);
            } catch (const std::system_error&) {
                break;
            }
        }
        for (std::size_t index = 0; index < m_stretches.size(); ++index) {
            Finished done;
            if (started.empty()) {
                // No thread could start: the stretches are written here.
                try {
                    std::optional<SourcePieces> own;
                    done.whole = writeStretch(index, separator, own, done.lines);
                } catch (...) {
                    done.failure = std::current_exception();
                }
            } else {
                std::unique_lock<std::mutex> lock(mutex);
                Finished& slot = finished[index % window];
                changed.wait(lock, [&] { return slot.ready; });
                done = std::move(slot);
                slot = Finished{};
            }
            if (!deliver(done)) {
                break;
            }
            done.lines.clear();
            const std::lock_guard<std::mutex> lock(mutex);
            spare.push_back(std::move(done.lines));
            ++written;
            changed.notify_all();
        }
        {
            const std::lock_guard<std::mutex> lock(mutex);
            stop = true;
            changed.notify_all();
        }
        for (std::thread& thread : started) {
            thread.join();
        }
        if (failure) {
            std::rethrow_exception(failure);
        }
        if (outcome == Outcome::TableWritten && m_watch.changed()) {
            outcome = Outcome::TextChanged;
        }
        return outcome;
    }

private:
    struct Finished {
        bool ready = false;
        bool whole = false;  // every record as measured
        std::string lines;
        std::exception_ptr failure;
    };

    StretchMeasure measureStretch(const Stretch& stretch, std::optional<SourcePieces>& own) const {
        StretchMeasure measured;
        try {
            SourcePieces& text = piecesOf(own, m_pieces, stretch);
            ConversionState stretchState = stateLike(m_state);
            Measured part = ParseSource(stretchState, m_table, text);
            measured.ok = part.parse.ok() && text.readError() == 0 && !text.shortened();
            measured.records = part.table.records;
            measured.columns = part.table.columns;
            measured.widths = std::move(part.table.widths);
            measured.heights = std::move(part.table.heights);
            measured.mayHoldControls = part.table.mayHoldControls;
            measured.replaced = text.replacements();
            measured.invalid = text.invalidUtf8();
            measured.given = text.givenBytes();
        } catch (...) {
            measured.ok = false;  // one pass tells what memory could not hold
        }
        return measured;
    }

    // The stretches' measures as the one pass would have found them: records
    // counted on, columns as wide as the widest of any stretch (each evened
    // already: the widest of evened widths is the evened widest).
    bool combine(const std::vector<StretchMeasure>& measures) {
        std::int64_t records = 0;
        std::size_t widths = 0;
        bool tall = false;
        for (const StretchMeasure& measured : measures) {
            if (!measured.ok) {
                return false;
            }
            records += measured.records;
            widths = std::max(widths, measured.widths.size());
            tall = tall || !measured.heights.empty();
        }
        if (records > m_request.limits.records) {
            return false;
        }
        TableMeasures& table = m_measures;
        table.records = static_cast<std::int32_t>(records);
        table.columns = 0;
        table.widths.assign(widths, 0);
        table.heights.clear();
        table.numberColumns.assign(widths, false);
        table.mayHoldControls = false;
        m_state.sourceReplacements = {};
        m_state.sourceInvalidUtf8 = {};
        m_firstRecords.clear();
        m_records.clear();
        std::uint64_t given = 0;
        std::int32_t firstRecord = 0;
        for (const StretchMeasure& measured : measures) {
            table.columns = std::max(table.columns, measured.columns);
            table.mayHoldControls = table.mayHoldControls || measured.mayHoldControls;
            for (std::size_t column = 0; column < measured.widths.size(); ++column) {
                table.widths[column] = std::max(table.widths[column], measured.widths[column]);
            }
            if (tall) {
                table.heights.resize(static_cast<std::size_t>(firstRecord), 1);
                table.heights.insert(table.heights.end(), measured.heights.begin(),
                                     measured.heights.end());
            }
            m_state.sourceReplacements.add(measured.replaced, given);
            m_state.sourceInvalidUtf8.add(measured.invalid, given);
            given += measured.given;
            m_firstRecords.push_back(firstRecord);
            m_records.push_back(measured.records);
            firstRecord += measured.records;
        }
        // The window's fields, as one pass sets them.
        m_state.RowCount = table.records;
        m_state.ColCount = table.columns;
        m_state.ColWidth = table.widths;
        return true;
    }

    // Encodes text lines into `out` as the one pass writes them.
    void encodeLines(std::string_view lines, std::string& out) const {
        std::string encoded;
        encodeOutput(lines, m_counting.code(), m_form, encoded);
        // Unicode output gives look-alike characters back as the input had them.
        if (m_form.encoding == OutputEncoding::Utf8 && m_counting.code() == TextCode::Cp932) {
            m_form.sourceForms.restore(encoded);
        }
        out += encoded;
    }

    // Appends the lines of stretch `index` to `out`: the top rule before the
    // first stretch's records, `separator` before any other's, the rules
    // between its records, the bottom rule after the last stretch's. False
    // where the text no longer holds the records measured.
    bool writeStretch(std::size_t index, const std::string& separator,
                      std::optional<SourcePieces>& own, std::string& out) const {
        TableMeasures part;
        part.records = m_records[index];
        part.columns = m_measures.columns;
        part.widths = m_measures.widths;
        part.numberColumns = m_measures.numberColumns;
        part.mayHoldControls = m_measures.mayHoldControls;
        const auto first = static_cast<std::size_t>(m_firstRecords[index]);
        if (first < m_measures.heights.size()) {
            const auto end =
                std::min(m_measures.heights.size(), first + static_cast<std::size_t>(part.records));
            part.heights.assign(m_measures.heights.begin() + static_cast<long>(first),
                                m_measures.heights.begin() + static_cast<long>(end));
        }
        SourcePieces& text = piecesOf(own, m_pieces, m_stretches[index]);
        RuledTableWriter writer(m_table, part, m_state.sourceForms, m_request.lineEnd);
        const std::unique_ptr<RecordReader> records =
            writer.recordReader(text, m_format, m_request.limits, m_counting.code());
        std::string lines;
        if (index == 0) {
            writer.appendStart(lines);
        } else {
            out += separator;
        }
        for (int record = 0; record < part.records; ++record) {
            if (record > 0) {
                // Half the lines are this one rule: it is encoded once.
                encodeLines(lines, out);
                lines.clear();
                out += separator;
            }
            writer.startRecord(record, lines);
            if (!records->readRecord() ||
                (record == part.records - 1 && records->holdsAnotherRecord())) {
                encodeLines(lines, out);
                return false;
            }
            if (lines.size() >= kOutputSlice) {
                encodeLines(lines, out);
                lines.clear();
            }
        }
        if (index + 1 == m_stretches.size()) {
            writer.appendEnd(lines);
        }
        encodeLines(lines, out);
        return text.readError() == 0 && !text.shortened();
    }

    ConversionState& m_state;
    const ConversionRequest& m_request;
    const TableRequest& m_table;
    const InputFormat m_format;
    const WidthCounting m_counting;
    const SourcePieces& m_pieces;
    const FileWatch& m_watch;
    const OutputForm m_form;
    const std::vector<Stretch> m_stretches;
    const unsigned m_threads;
    // The table the stretches' measures make together.
    TableMeasures m_measures;
    // Each stretch's first record in the table, and its records.
    std::vector<std::int32_t> m_firstRecords;
    std::vector<std::int32_t> m_records;
};

// What one stretch's survey found.
struct StretchSurvey {
    bool whole = false;  // read to its end: no NUL, no failed read
    bool lineFeed = false;
    std::optional<Utf8Decision> decision;
};

StretchSurvey surveyStretch(SourcePieces& text, const Stretch& stretch, InputEncoding encoding,
                            bool byteOrderMark) {
    StretchSurvey surveyed;
    // The first stretch starts the text; the others start after a line feed.
    surveyed.decision =
        stretch.from == 0 ? Utf8Decision(encoding) : Utf8Decision(encoding, byteOrderMark);
    for (std::string_view piece = text.next(); !piece.empty(); piece = text.next()) {
        surveyed.decision->read(piece);
    }
    surveyed.lineFeed = text.sawLineFeed();
    surveyed.whole = text.readError() == 0 && !text.shortened();
    return surveyed;
}

bool canConvertInParts(const ConversionRequest& request, const TableRequest& table,
                       const SourcePieces& pieces) {
    return pieces.length() >= request.parallel.fromBytes && pieces.length() > 0 &&
           pieces.length() != UINT64_MAX && pieces.endsLinesWithLineFeeds() &&
           !table.format.readsQuotes() && table.form.drawsRules() && table.form.fitWidth == 0 &&
           table.form.rules == TableForm::Rules::All && table.writable();
}

}  // namespace

bool surveyInParts(SourcePieces& pieces, int fd, const ConversionRequest& request,
                   SourceSurvey& survey) {
    struct stat info {};
    const off_t start = ::lseek(fd, 0, SEEK_CUR);
    if (start < 0 || ::fstat(fd, &info) != 0 || info.st_size <= start) {
        return false;
    }
    const auto length = static_cast<std::uint64_t>(info.st_size - start);
    if (length < request.parallel.fromBytes) {
        return false;
    }
    char head[kUtf16PatternBytes];
    const ssize_t headSize = readFully(fd, head, sizeof head, start);
    if (headSize <= 0) {
        return false;
    }
    const std::string_view first(head, static_cast<std::size_t>(headSize));
    if (utf16Order(first, request.encoding)) {
        return false;
    }
    const std::vector<Stretch> stretches =
        stretchesOf(pieces, length, request.parallel.stretchBytes);
    if (holdLongLines(stretches, request.parallel)) {
        return false;
    }
    std::vector<StretchSurvey> surveys(stretches.size());
    std::atomic<std::size_t> next{0};
    onThreads(threadsFor(request.parallel, stretches.size()), [&](unsigned) {
        std::optional<SourcePieces> own;
        for (std::size_t index = next++; index < stretches.size(); index = next++) {
            SourcePieces& text = piecesOf(own, pieces, stretches[index]);
            surveys[index] =
                surveyStretch(text, stretches[index], request.encoding, hasUtf8Bom(first));
        }
    });
    bool lineFeed = false;
    for (const StretchSurvey& surveyed : surveys) {
        if (!surveyed.whole) {
            return false;
        }
        lineFeed = lineFeed || surveyed.lineFeed;
    }
    // A text of CRs alone, or a file longer than its size said: one reading tells.
    if (!lineFeed || !pieces.endsAt(length)) {
        return false;
    }
    Utf8Decision decision = *surveys.front().decision;
    for (std::size_t index = 1; index < surveys.size(); ++index) {
        decision.add(*surveys[index].decision);
    }
    survey = {};
    survey.length = length;
    survey.utf8 = decision.decodesAsUtf8(survey.forms);
    pieces.takeSurvey(survey);
    return true;
}

std::optional<ConversionResult> convertInParts(ConversionState& state,
                                               const ConversionRequest& request,
                                               const TableRequest& table,
                                               const SourcePieces& pieces, const FileWatch& watch,
                                               bool decodedFromUnicode, TableOutput& output) {
    if (!canConvertInParts(request, table, pieces)) {
        return std::nullopt;
    }
    PartedConversion conversion(state, request, table, pieces, watch, decodedFromUnicode);
    if (conversion.holdsLongLines() || !conversion.measure()) {
        return std::nullopt;
    }
    ConversionResult result;
    result.format = table.format;
    result.threads = conversion.threads();
    result.outcome = conversion.write(output);
    result.table = conversion.measures();
    return result;
}

}  // namespace ruleweave
