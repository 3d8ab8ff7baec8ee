#pragma once

#include "conversion_request.h"
#include "conversion_state.h"
#include "input_format.h"
#include "parse_result.h"
#include "text_pieces.h"

// One conversion, the same for the window and for ruleweave-cli: the source's
// encoding and format recognised, the table measured, and its lines written
// out in the output's encoding.
namespace ruleweave {

// A text too long to take (a stream past what it may bring, a text memory
// cannot hold), refused as the parse refuses a text, in the general text;
// `cause` says which, where it is known.
ConversionResult refusedAsTooLong(InputFormat format, RefusalCause cause);

// Converts a text in memory, handed over in pieces, in the form a loader
// leaves it (in state.sourceCode, with state.sourceForms); `decodedFromUnicode`
// as the loader said. The text is read twice: measured, then written.
ConversionResult convertText(ConversionState& state, const ConversionRequest& request,
                             TextPieces& text, bool decodedFromUnicode, TableOutput& output);

// Converts the text a loader has put in state.SourceText; `decodedFromUnicode`
// as the loader said.
ConversionResult convertLoadedText(ConversionState& state, const ConversionRequest& request,
                                   bool decodedFromUnicode, TableOutput& output);

// Converts the text of the open file `fd`. A regular file is read a piece at a
// time, as often as the table needs, so a table of any length takes about as
// much memory as its longest line, and any change of the file between the
// readings ends it as TextChanged. UTF-16 text is loaded whole, and so is a
// file whose size does not account for its text, and so are streams unless
// the request spools them.
ConversionResult convertFile(ConversionState& state, const ConversionRequest& request, int fd,
                             TableOutput& output);

}  // namespace ruleweave
