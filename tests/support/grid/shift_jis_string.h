#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace ruleweave::test {

// A Shift_JIS byte string copied by value. It is one pointer in size and the
// empty string holds no storage, so an empty slot costs no more than a pointer.
class String {
public:
    String() noexcept = default;
    explicit String(std::string_view bytes);
    String(const String& other);
    String(String&& other) noexcept = default;
    String& operator=(const String& other);
    String& operator=(String&& other) noexcept = default;
    ~String() = default;

    std::size_t size() const noexcept;
    bool empty() const noexcept { return size() == 0; }
    const char* data() const noexcept;
    std::string_view view() const noexcept { return {data(), size()}; }

    void append(std::string_view bytes);
    void appendRepeated(std::string_view bytes, std::size_t count);
    // Releases the storage: an empty string holds none.
    void clear() noexcept { m_block.reset(); }

    friend bool operator==(const String& a, const String& b) noexcept {
        return a.view() == b.view();
    }
    friend bool operator==(const String& a, std::string_view b) noexcept { return a.view() == b; }

private:
    struct FreeDeleter {
        void operator()(void* block) const noexcept { std::free(block); }
    };
    struct Header {
        std::size_t size;
        std::size_t capacity;
    };

    Header* header() const noexcept { return reinterpret_cast<Header*>(m_block.get()); }
    char* bytes() const noexcept { return m_block.get() + sizeof(Header); }
    // Makes room for `extra` more bytes, growing geometrically.
    void reserveExtra(std::size_t extra);

    std::unique_ptr<char, FreeDeleter> m_block;
};

static_assert(sizeof(String) == sizeof(void*), "an empty cell must cost one pointer");

}  // namespace ruleweave::test
