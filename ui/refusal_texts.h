#pragma once

#include <QString>

#include "core/parse_result.h"

namespace ruleweave {

// The line the refusal box adds after the parser's fixed message: where the
// text broke which of the window's limits, or why else it was refused;
// empty where nothing more is known.
QString refusalPlaceText(const ParseResult& parse);

}  // namespace ruleweave
