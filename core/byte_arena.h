#pragma once

#include <cstddef>

namespace ruleweave {

// A growable run of bytes that is emptied without releasing its storage.
// It lives in pages mapped for it alone: they are first touched when written,
// and growing remaps them without copying, so the memory a table touches is
// the memory its cells need.
class ByteArena {
public:
    ByteArena() noexcept = default;
    ~ByteArena();
    ByteArena(const ByteArena&) = delete;
    ByteArena& operator=(const ByteArena&) = delete;

    std::size_t size() const noexcept { return m_size; }
    char* at(std::size_t offset) noexcept { return m_bytes + offset; }
    const char* at(std::size_t offset) const noexcept { return m_bytes + offset; }

    // Returns the offset of `count` fresh bytes at the end.
    std::size_t allocate(std::size_t count);
    // Grows the block that ends the arena in place by `count` bytes.
    void extendTail(std::size_t count);
    void clear() noexcept { m_size = 0; }

private:
    void ensureCapacity(std::size_t needed);

    char* m_bytes = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

}  // namespace ruleweave
