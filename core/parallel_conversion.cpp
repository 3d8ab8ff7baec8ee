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
#include "line_writer.h"
#include "output_encoding.h"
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
// Lines are encoded this many bytes at a time, as the one pass does.
constexpr std::size_t kSlice = 16 * 1024;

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

// A state for one stretch: the table's source and form, no text of its own.
ConversionState stateLike(const ConversionState& state) {
    ConversionState part;
    part.sourceCode = state.sourceCode;
    part.sourceForms = state.sourceForms;
    part.LineType = state.LineType;
    part.form = state.form;
    return part;
}

// What the measure found in one stretch.
struct StretchMeasure {
    bool ok = false;  // measured whole, refused nowhere
    std::int32_t records = 0;
    std::int32_t columns = 0;
    std::vector<std::int32_t> widths;
    std::vector<std::uint32_t> heights;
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
    PartedConversion(ConversionState& state, const ConversionRequest& request, InputFormat format,
                     const SourcePieces& pieces, const FileWatch& watch, bool decodedFromUnicode)
        : m_state(state),
          m_request(request),
          m_format(format),
          m_counting(request.counting.of(state.sourceCode)),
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

    bool holdsLongLines() const noexcept { return holdLongLines(m_stretches, m_request.parallel); }

    // The lines of every stretch, written in order.
    Outcome write(TableOutput& output) {
        const RuleLines rules = DrawRules(m_state, glyphsFor(m_state.LineType, m_counting.code()),
                                          m_counting.glyphWidth(m_state.LineType));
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
            ConversionState part = stateLike(m_state);
            const ParseResult parse =
                ParseSource(part, m_format, m_counting, text, m_request.limits);
            measured.ok = parse.ok() && text.readError() == 0 && !text.shortened();
            measured.records = part.RowCount;
            measured.columns = part.ColCount;
            measured.widths = std::move(part.ColWidth);
            measured.heights = std::move(part.recordHeights);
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
        m_state.RowCount = static_cast<std::int32_t>(records);
        m_state.ColCount = 0;
        m_state.ColWidth.assign(widths, 0);
        m_state.recordHeights.clear();
        m_state.numberColumns.assign(widths, false);
        m_state.sourceReplacements = {};
        m_state.sourceInvalidUtf8 = {};
        m_firstRecords.clear();
        m_records.clear();
        std::uint64_t given = 0;
        std::int32_t firstRecord = 0;
        for (const StretchMeasure& measured : measures) {
            m_state.ColCount = std::max(m_state.ColCount, measured.columns);
            for (std::size_t column = 0; column < measured.widths.size(); ++column) {
                m_state.ColWidth[column] =
                    std::max(m_state.ColWidth[column], measured.widths[column]);
            }
            if (tall) {
                m_state.recordHeights.resize(static_cast<std::size_t>(firstRecord), 1);
                m_state.recordHeights.insert(m_state.recordHeights.end(), measured.heights.begin(),
                                             measured.heights.end());
            }
            m_state.sourceReplacements.add(measured.replaced, given);
            m_state.sourceInvalidUtf8.add(measured.invalid, given);
            given += measured.given;
            m_firstRecords.push_back(firstRecord);
            m_records.push_back(measured.records);
            firstRecord += measured.records;
        }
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
        ConversionState part = stateLike(m_state);
        part.RowCount = m_records[index];
        part.ColCount = m_state.ColCount;
        part.ColWidth = m_state.ColWidth;
        part.numberColumns = m_state.numberColumns;
        const auto first = static_cast<std::size_t>(m_firstRecords[index]);
        if (first < m_state.recordHeights.size()) {
            const auto end = std::min(m_state.recordHeights.size(),
                                      first + static_cast<std::size_t>(part.RowCount));
            part.recordHeights.assign(m_state.recordHeights.begin() + static_cast<long>(first),
                                      m_state.recordHeights.begin() + static_cast<long>(end));
        }
        SourcePieces& text = piecesOf(own, m_pieces, m_stretches[index]);
        LineWriter writer(part, m_format, part.LineType, m_counting, text, m_request.limits);
        const int last = writer.rows() - 1;
        const int firstRow = index == 0 ? 0 : 1;
        const int lastRow = index + 1 == m_stretches.size() ? last : last - 1;
        if (index > 0) {
            out += separator;
        }
        std::string lines;
        std::string rowSeparator;
        for (int row = firstRow; row <= lastRow; ++row) {
            if (writer.isSeparator(row)) {
                // Half the lines are this one rule: it is encoded once.
                encodeLines(lines, out);
                lines.clear();
                out += separator;
                continue;
            }
            if (!writer.appendRow(row, m_request.lineEnd, lines)) {
                encodeLines(lines, out);
                return false;
            }
            if (lines.size() >= kSlice) {
                encodeLines(lines, out);
                lines.clear();
            }
        }
        encodeLines(lines, out);
        return text.readError() == 0 && !text.shortened();
    }

    ConversionState& m_state;
    const ConversionRequest& m_request;
    const InputFormat m_format;
    const WidthCounting m_counting;
    const SourcePieces& m_pieces;
    const FileWatch& m_watch;
    const OutputForm m_form;
    const std::vector<Stretch> m_stretches;
    const unsigned m_threads;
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

bool canConvertInParts(const ConversionState& state, const ConversionRequest& request,
                       InputFormat format, const SourcePieces& pieces) {
    return pieces.length() >= request.parallel.fromBytes && pieces.length() > 0 &&
           pieces.length() != UINT64_MAX && pieces.endsLinesWithLineFeeds() &&
           !format.readsQuotes() && !state.form.markdown && state.form.fitWidth == 0 &&
           state.form.rules == TableForm::Rules::All && isValidLineType(state.LineType);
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
                                               const ConversionRequest& request, InputFormat format,
                                               const SourcePieces& pieces, const FileWatch& watch,
                                               bool decodedFromUnicode, TableOutput& output) {
    if (!canConvertInParts(state, request, format, pieces)) {
        return std::nullopt;
    }
    PartedConversion conversion(state, request, format, pieces, watch, decodedFromUnicode);
    if (conversion.holdsLongLines() || !conversion.measure()) {
        return std::nullopt;
    }
    ConversionResult result;
    result.format = format;
    result.threads = conversion.threads();
    result.outcome = conversion.write(output);
    return result;
}

}  // namespace ruleweave
