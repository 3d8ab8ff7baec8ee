#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>

namespace ruleweave {

// A growable run of bytes that is emptied without releasing its storage.
// Growth goes through realloc, which moves large blocks by remapping pages
// instead of copying them, and no byte is touched before it is written.
class ByteArena {
public:
    std::size_t size() const noexcept { return m_size; }
    char* at(std::size_t offset) noexcept { return m_bytes.get() + offset; }
    const char* at(std::size_t offset) const noexcept { return m_bytes.get() + offset; }

    // Returns the offset of `count` fresh bytes at the end.
    std::size_t allocate(std::size_t count);
    // Grows the block that ends the arena in place by `count` bytes.
    void extendTail(std::size_t count);
    void clear() noexcept { m_size = 0; }

private:
    struct FreeDeleter {
        void operator()(char* bytes) const noexcept { std::free(bytes); }
    };
    void ensureCapacity(std::size_t needed);

    std::unique_ptr<char, FreeDeleter> m_bytes;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

}  // namespace ruleweave
