#pragma once

// Carries fixed names (see "Naming style" in docs/architecture.md):
// ColCount, RowCount, ColWidth, SourceText, LineType, FileName.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cp932.h"
#include "look_alikes.h"
#include "table_measures.h"
#include "text_code.h"

namespace ruleweave {

// The whole input text of one conversion, NUL-terminated; null when there is none.
using SourceBuffer = std::unique_ptr<char[]>;

// What the main window holds for converting: the measures of the last table
// (copied from what the measure found), the source text of the conversion
// under way, the line type and the last opened file. ruleweave-cli holds one
// for its one conversion.
struct ConversionState {
    std::int32_t ColCount = 0;
    std::int32_t RowCount = 0;
    // A width for each column, from 0; longer only for a table past the
    // desktop's limits.
    std::vector<std::int32_t> ColWidth = std::vector<std::int32_t>(kFirstColumns);
    SourceBuffer SourceText;
    // The code the source text is held in: code page 932, or a Unicode
    // source kept as UTF-8 where the loader was asked to keep it.
    TextCode sourceCode = TextCode::Cp932;
    // The look-alike forms the source text held before it became Shift_JIS,
    // for output as Unicode.
    LookAlikeForms sourceForms;
    // The characters of a Unicode source that code page 932 cannot hold,
    // which the loader wrote as '?'.
    Cp932Replacements sourceReplacements;
    // The bytes of a UTF-8 source that were no UTF-8, which the loader wrote
    // as '?'.
    InvalidUtf8 sourceInvalidUtf8;
    // Where the text was cut at its first NUL: the line the NUL is on, from
    // 1; 0 where it had none.
    std::uint64_t sourceNulLine = 0;
    // The window's line type, which its conversions ask for.
    std::int32_t LineType = 1;
    // The native path as the user chose it (UTF-8 on Linux), never converted.
    std::string FileName;
};

}  // namespace ruleweave
