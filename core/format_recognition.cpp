#include "format_recognition.h"

namespace ruleweave {

InputFormat recogniseFormat(std::string_view source, InputFormat checked) {
    const std::string_view firstRecord = source.substr(0, source.find('\n'));
    if (firstRecord.find('\t') == std::string_view::npos ||
        firstRecord.find(',') != std::string_view::npos) {
        return checked;
    }
    return InputFormat::tab();
}

}  // namespace ruleweave
