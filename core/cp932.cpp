#include "cp932.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

namespace ruleweave {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
constexpr std::string_view kBom = "\xEF\xBB\xBF";

class Converter {
public:
    Converter(const char* to, const char* from) : m_handle(iconv_open(to, from)) {
        if (m_handle == reinterpret_cast<iconv_t>(-1)) {
            throw std::runtime_error("iconv cannot convert between UTF-8 and CP932");
        }
    }
    ~Converter() { iconv_close(m_handle); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts `input` and appends to `out`. On a byte sequence it cannot
    // convert it calls skip(remaining input), which appends a stand-in and
    // returns how many input bytes to pass over.
    template <typename Skip>
    void convert(std::string_view input, std::string& out, Skip skip) {
        iconv(m_handle, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(input.data());
        std::size_t inLeft = input.size();
        std::size_t used = out.size();
        out.resize(used + input.size() * 3 / 2 + 16);
        while (inLeft > 0) {
            char* outPtr = out.data() + used;
            std::size_t outLeft = out.size() - used;
            const std::size_t result = iconv(m_handle, &in, &inLeft, &outPtr, &outLeft);
            used = out.size() - outLeft;
            if (result != static_cast<std::size_t>(-1)) {
                break;
            }
            if (errno == E2BIG) {
                out.resize(out.size() * 2 + 16);
                continue;
            }
            // EILSEQ or EINVAL: a sequence that does not convert.
            out.resize(used);
            const std::size_t consumed = skip(std::string_view(in, inLeft), out);
            in += consumed;
            inLeft -= consumed;
            used = out.size();
            out.resize(used + inLeft * 3 / 2 + 16);
        }
        out.resize(used);
    }

private:
    iconv_t m_handle;
};

// Length of the UTF-8 sequence that `lead` starts, 1 for a stray byte.
std::size_t utf8SequenceLength(unsigned char lead) noexcept {
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 4;
    }
    if (lead >= 0xE0) {
        return lead <= 0xEF ? 3 : 1;
    }
    if (lead >= 0xC2) {
        return 2;
    }
    return 1;
}

}  // namespace

Cp932Text utf8ToCp932(std::string_view utf8) {
    Cp932Text result;
    Converter converter("CP932", "UTF-8");
    converter.convert(utf8, result.bytes, [&](std::string_view rest, std::string& out) {
        if (result.firstUnencodable == std::string::npos) {
            result.firstUnencodable = utf8.size() - rest.size();
        }
        out.push_back('?');
        // Pass over the lead byte and only the continuation bytes that follow it: a
        // truncated sequence must not swallow the line feed or character after it.
        const std::size_t length = utf8SequenceLength(static_cast<unsigned char>(rest.front()));
        std::size_t skipped = 1;
        while (skipped < length && skipped < rest.size() &&
               (static_cast<unsigned char>(rest[skipped]) & 0xC0) == 0x80) {
            ++skipped;
        }
        return skipped;
    });
    return result;
}

std::string cp932ToUtf8(std::string_view cp932) {
    std::string out;
    Converter converter("UTF-8", "CP932");
    converter.convert(cp932, out, [](std::string_view, std::string& text) {
        text.append(kReplacement);
        return std::size_t{1};
    });
    return out;
}

bool hasUtf8Bom(std::string_view bytes) noexcept {
    return bytes.substr(0, 3) == kBom;
}

bool isUtf8Text(std::string_view bytes) noexcept {
    bool multiByte = false;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            low = lead == 0xE0 ? 0xA0 : 0x80;   // no overlong forms
            high = lead == 0xED ? 0x9F : 0xBF;  // no surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        if (i + length > bytes.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            const unsigned char min = k == 1 ? low : 0x80;
            const unsigned char max = k == 1 ? high : 0xBF;
            if (next < min || next > max) {
                return false;
            }
        }
        multiByte = true;
        i += length;
    }
    return multiByte;  // a byte-order mark is itself a multi-byte sequence
}

}  // namespace ruleweave
