#pragma once

#include "core/source_loading.h"

namespace ruleweave {

// The system clipboard's text as Windows hands out ANSI text: in code page
// 932 (characters it cannot hold as '?'), ending in NUL.
class AnsiClipboard : public ClipboardAccess {
public:
    void open() override {}
    std::optional<std::string> ansiTextBlock() override;
    void close() override {}
};

}  // namespace ruleweave
