#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "conversion_state.h"

namespace ruleweave {

enum class InputEncoding {
    Auto,      // UTF-8 when the bytes are UTF-8 text (isUtf8Text), else Shift_JIS
    ShiftJis,  // the bytes as they are
    Utf8,      // converted from UTF-8
};

// Why opening the source file failed. Only the first four have a message.
enum class FileError {
    None,
    NoSuchFile,
    TooManyOpenFiles,
    AccessDenied,
    InvalidAccessCode,
    Unreported,  // another cause of a failed open, or a failed read: no message
};

FileError fileErrorFromErrno(int error) noexcept;
// The message shown alone for a failed open; nullptr when there is none.
const char* fileErrorMessage(FileError error) noexcept;

struct LoadResult {
    FileError error = FileError::None;
    int systemError = 0;  // errno of the failed call, 0 when there is none
    bool ok() const noexcept { return error == FileError::None; }
};

// The loaders' common form: the bytes up to the first NUL, decoded to
// Shift_JIS as `encoding` says, with a line feed at the end, NUL-terminated.
SourceBuffer makeSourceText(std::string_view bytes, InputEncoding encoding);

// Reads the file named by state.FileName into state.SourceText.
LoadResult LoadSourceFile(ConversionState& state, InputEncoding encoding = InputEncoding::Auto);

// The clipboard as the loader sees it; the window supplies the real one.
class ClipboardAccess {
public:
    virtual ~ClipboardAccess() = default;
    virtual void open() = 0;
    // The data block of the clipboard's ANSI (code page 932) text, all its
    // bytes, usually ending in NUL; nothing when the clipboard holds no text.
    virtual std::optional<std::string> ansiTextBlock() = 0;
    virtual void close() = 0;
};

// Copies the clipboard's text into state.SourceText; false when it holds none.
bool LoadClipboardText(ConversionState& state, ClipboardAccess& clipboard);

}  // namespace ruleweave
