#pragma once

#include "core/width_counting.h"

namespace ruleweave::test {

// A way of counting widths, named for the layout that uses it.
struct NamedCounting {
    const char* name;
    WidthCounting counting;
};

// Every way a table's widths are counted: the desktop's Shift_JIS bytes and
// the terminal's columns, ambiguous characters narrow or wide.
inline const NamedCounting kCountings[] = {
    {"desktop", WidthCounting::bytes()},
    {"terminal", WidthCounting::terminalColumns(AmbiguousWidth::Narrow)},
    {"terminal, ambiguous wide", WidthCounting::terminalColumns(AmbiguousWidth::Wide)},
};

}  // namespace ruleweave::test
