#pragma once

#include "core/source_loading.h"

namespace ruleweave {

// The system clipboard's plain text as the loader reads it: the bytes as the
// clipboard holds them (UTF-8 for the desktop's Unicode text), so that the
// same encoding rule serves the clipboard and files.
class AnsiClipboard : public ClipboardAccess {
public:
    void open() override {}
    std::optional<std::string> textBlock() override;
    void close() override {}
};

}  // namespace ruleweave
