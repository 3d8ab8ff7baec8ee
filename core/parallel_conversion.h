#pragma once

#include <optional>

#include "conversion_request.h"
#include "conversion_state.h"
#include "file_identity.h"
#include "source_pieces.h"
#include "table_request.h"

namespace ruleweave {

// Converts the surveyed text of a regular file on several threads where the
// request's ParallelWork allows it and the table can be cut at any line: a
// plain format (no quoted line breaks), every rule drawn, not Markdown, lines
// ended by line feeds. Each thread measures and then writes stretches of
// whole lines; the widths of the stretches are combined before any line is
// written, and the lines go out in order, a stretch at a time, so the memory
// used is a few stretches' lines for each thread. Nothing where the text is
// not for this way, or where a stretch is refused, fails to read or the file
// changes while it is measured: nothing is written then, and the text is
// converted in one pass, which says where and why.
// Surveys the text of the regular file `fd`, which `pieces` reads, as
// SourcePieces::survey would, on several threads where ParallelWork allows
// it, and gives the pieces the survey. False, the pieces untouched, where one
// reading must tell: UTF-16, a NUL, no line feed, a read that failed, a file
// that is not as long as its size.
bool surveyInParts(SourcePieces& pieces, int fd, const ConversionRequest& request,
                   SourceSurvey& survey);

std::optional<ConversionResult> convertInParts(ConversionState& state,
                                               const ConversionRequest& request,
                                               const TableRequest& table,
                                               const SourcePieces& pieces, const FileWatch& watch,
                                               bool decodedFromUnicode, TableOutput& output);

}  // namespace ruleweave
