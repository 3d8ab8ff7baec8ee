// The loaders' common form for every input encoding: the bytes up to the first NUL, one
// line feed at the end, NUL-terminated, with every line break of the input kept (UTF-16:
// a line feed at the end, NUL-terminated), and no separator lost to a character.

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/cp932.h"
#include "core/encoding_detection.h"
#include "core/file_descriptor.h"
#include "core/source_loading.h"
#include "core/source_pieces.h"
#include "core/utf16.h"
#include "tests/support/fuzz_check.h"
#include "tests/support/lone_lead_bytes.h"

using namespace ruleweave;

namespace {

std::size_t lineFeeds(std::string_view text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

std::size_t occurrences(std::string_view text, char byte) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), byte));
}

bool isSeparator(char byte) {
    return byte == ',' || byte == '\t' || byte == '"' || byte == '\r' || byte == '\n';
}

// No byte that separates is lost to a character: every comma, TAB and quote
// of the input is in the text, and each run of bytes between separators
// converts on its own, so that a rule glyph written after a cell stays whole.
void checkNoSeparatorIsLost(std::string_view text, std::string_view input) {
    for (const char separator : {',', '\t', '"'}) {
        FUZZ_CHECK(occurrences(text, separator) == occurrences(input, separator));
    }
    const std::string rule = "\x84\xab";  // ┃
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!isSeparator(text[i])) {
            continue;
        }
        const std::string cell = cp932ToUtf8(std::string(text.substr(start, i - start)) + rule);
        FUZZ_CHECK(cell.size() >= 3 && cell.compare(cell.size() - 3, 3, "┃") == 0);
        start = i + 1;
    }
}

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char byte) { return static_cast<unsigned char>(byte) < 0x80; });
}

// A text whose lines CR alone ends, with line feeds in their place and one at the end.
std::string withLineFeeds(std::string_view prefix) {
    std::string text(prefix);
    std::replace(text.begin(), text.end(), '\r', '\n');
    if (text.empty() || text.back() != '\n') {
        text += '\n';
    }
    return text;
}

// The line feeds the UTF-16 text makes once a line feed ends it: its LF code
// units before the first zero unit (its CR units where it holds no LF), and
// one more unless it ends with one.
std::size_t utf16LineFeeds(std::string_view bytes, ByteOrder order) {
    const std::string_view mark = order == ByteOrder::LittleEndian ? "\xFF\xFE" : "\xFE\xFF";
    if (bytes.substr(0, 2) == mark) {
        bytes.remove_prefix(2);
    }
    std::size_t lineFeeds = 0;
    std::size_t carriageReturns = 0;
    unsigned last = 0;
    std::size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        const unsigned unit =
            order == ByteOrder::LittleEndian ? second << 8 | first : first << 8 | second;
        if (unit == 0) {
            break;
        }
        last = unit;
        lineFeeds += unit == '\n' ? 1 : 0;
        carriageReturns += unit == '\r' ? 1 : 0;
    }
    // An odd last byte becomes a character of its own.
    if (i + 1 == bytes.size()) {
        last = 0xFFFD;
    }
    const bool crLines = lineFeeds == 0 && carriageReturns > 0;
    const std::size_t lineBreaks = crLines ? carriageReturns : lineFeeds;
    return lineBreaks + (last == (crLines ? '\r' : '\n') ? 0 : 1);
}

// The text read a piece at a time through a buffer of `bufferSize` bytes from
// a file in memory holding `bytes`, with what the survey decided.
std::string textInPieces(std::string_view bytes, InputEncoding encoding, std::size_t bufferSize,
                         SourceSurvey& survey) {
    const FileDescriptor file(::memfd_create("source", MFD_CLOEXEC));
    FUZZ_CHECK(file.get() >= 0);
    FUZZ_CHECK(::write(file.get(), bytes.data(), bytes.size()) ==
               static_cast<ssize_t>(bytes.size()));
    FUZZ_CHECK(::lseek(file.get(), 0, SEEK_SET) == 0);
    SourcePieces pieces(file.get(), bufferSize);
    FUZZ_CHECK(pieces.survey(encoding, survey));
    std::string text;
    for (std::string_view piece = pieces.next(); !piece.empty(); piece = pieces.next()) {
        FUZZ_CHECK(piece.back() == '\n');
        text += piece;
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string_view prefix = bytes.substr(0, bytes.find('\0'));
    const bool appendsLineFeed = prefix.empty() || prefix.back() != '\n';
    const std::string asShiftJis = std::string(prefix) + (appendsLineFeed ? "\n" : "");

    const bool recognisedAsUtf16 = recogniseUtf16(bytes).has_value();
    for (const InputEncoding encoding : {InputEncoding::Auto, InputEncoding::ShiftJis,
                                         InputEncoding::Utf8, InputEncoding::Utf16}) {
        LookAlikeForms forms;
        const SourceBuffer source = makeSourceText(bytes, encoding, &forms);
        FUZZ_CHECK(source != nullptr);
        const std::string_view text(source.get());
        FUZZ_CHECK(!text.empty() && text.back() == '\n');
        // UTF-16 is converted before the NUL rule: its line feeds are code units.
        if (encoding == InputEncoding::Utf16 ||
            (encoding == InputEncoding::Auto && recognisedAsUtf16)) {
            FUZZ_CHECK(lineFeeds(text) == utf16LineFeeds(bytes, utf16ByteOrder(bytes)));
            continue;
        }
        // Read in pieces, a file gives the same text.
        SourceSurvey survey;
        const std::size_t bufferSize = 2 + (size > 0 ? data[size - 1] % 64 : 0);
        FUZZ_CHECK(textInPieces(bytes, encoding, bufferSize, survey) == text);
        FUZZ_CHECK(!survey.utf16 && survey.forms == forms);
        // Decoding must neither add nor drop a line break, or the records would change.
        // Without a line feed, each CR ends a line.
        const bool crLines = endsLinesWithCarriageReturns(prefix);
        const std::size_t lineBreaks = crLines ? occurrences(prefix, '\r') : lineFeeds(prefix);
        const bool endsWithBreak = !prefix.empty() && prefix.back() == (crLines ? '\r' : '\n');
        FUZZ_CHECK(lineFeeds(text) == lineBreaks + (endsWithBreak ? 0 : 1));
        checkNoSeparatorIsLost(text, prefix);

        const bool decoded =
            encoding == InputEncoding::Utf8 ||
            (encoding == InputEncoding::Auto && recogniseEncoding(prefix) == TextEncoding::Utf8);
        if (!decoded || (isAscii(prefix) && !hasUtf8Bom(prefix))) {
            FUZZ_CHECK(text == test::markedOneByOne(crLines ? withLineFeeds(prefix) : asShiftJis));
        }
    }

    // Code page 932 to UTF-8, as the command line prints: valid UTF-8, line breaks kept.
    const std::string utf8 = cp932ToUtf8(prefix);
    FUZZ_CHECK(utf8.find('\0') == std::string::npos);
    FUZZ_CHECK(isAscii(utf8) || isUtf8Text(utf8));
    FUZZ_CHECK(lineFeeds(utf8) == lineFeeds(prefix));
    return 0;
}
