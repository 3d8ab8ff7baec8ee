#pragma once

#include <cstddef>

namespace ruleweave::test {

// A growable run of bytes that is emptied without releasing its storage.
// It lives in pages mapped for it alone: growing remaps them without copying,
// and they are mapped in steps just ahead of the bytes written, so the memory
// a table touches is about the memory its cells need.
class ByteArena {
public:
    ByteArena() noexcept = default;
    ~ByteArena();
    ByteArena(const ByteArena&) = delete;
    ByteArena& operator=(const ByteArena&) = delete;
    ByteArena(ByteArena&& other) noexcept;
    ByteArena& operator=(ByteArena&& other) noexcept;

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
    void prefaultUpTo(std::size_t size) noexcept;

    char* m_bytes = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
    std::size_t m_prefaulted = 0;  // bytes from the start whose pages are mapped
};

}  // namespace ruleweave::test
