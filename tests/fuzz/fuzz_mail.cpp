// A table for a mail on arbitrary bytes. The first byte chooses the width to
// fit (bits 0-6, 8 to 135) and the line type (bit 7: ASCII or heavy); the
// rest is CSV text in code page 932. The mail-safe text keeps exactly the
// characters it counts, and a second pass changes nothing; a fitted table
// has lines all of its width, never wider than the table unfitted.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/conversion.h"
#include "core/cp932.h"
#include "core/mail_safe.h"
#include "tests/support/converted_table.h"
#include "tests/support/fuzz_check.h"

using namespace ruleweave;

namespace {

ConversionResult converted(std::string_view source, int lineType, int fitWidth,
                           test::StringOutput& out) {
    ConversionState state;
    state.LineType = lineType;
    state.SourceText = std::make_unique<char[]>(source.size() + 1);
    source.copy(state.SourceText.get(), source.size());
    state.SourceText[source.size()] = '\0';
    ConversionRequest request;
    request.lineType = lineType;
    request.form.fitWidth = fitWidth;
    request.output = OutputEncoding::ShiftJis;
    return convertLoadedText(state, request, false, out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const int fitWidth = 8 + (data[0] & 127);
    const int lineType = (data[0] & 128) != 0 ? 1 : 4;
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    // The text as the loaders hand it on: no NUL, lone lead bytes marked, a line feed at the end.
    text = text.substr(0, text.find('\0'));
    markLoneLeadBytes(text.data(), text.size());
    text += '\n';

    MailUnsafe kept;
    const std::string safe = mailSafeText(text, kept);
    FUZZ_CHECK(mailUnsafeIn(safe).count == kept.count);
    MailUnsafe again;
    FUZZ_CHECK(mailSafeText(safe, again) == safe);
    FUZZ_CHECK(again.count == kept.count);

    test::StringOutput natural;
    const ConversionResult whole = converted(text, lineType, 0, natural);
    test::StringOutput fitted;
    const ConversionResult fit = converted(text, lineType, fitWidth, fitted);
    FUZZ_CHECK(fit.outcome == whole.outcome);
    if (fit.outcome != ConversionResult::Outcome::TableWritten) {
        return 0;
    }
    FUZZ_CHECK(fit.width <= whole.width);
    for (std::size_t start = 0; start < fitted.text.size();) {
        const std::size_t end = fitted.text.find('\n', start);
        FUZZ_CHECK(end - start == fit.width);
        start = end + 1;
    }
    return 0;
}
