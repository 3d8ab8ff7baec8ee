/*
 * Hands out bytes at the end of one growing block; callers keep offsets, since growth may move the
 * block.
 */
#include "byte_arena.h"

#include <algorithm>
#include <new>

namespace ruleweave {

void ByteArena::ensureCapacity(std::size_t needed) {
    if (needed <= m_capacity) {
        return;
    }
    // From a capacity of 4096, a need of 5000 gives 8192 and one of 10000 gives 10000.
    const std::size_t capacity = std::max({needed, m_capacity * 2, std::size_t{4096}});
    char* grown = static_cast<char*>(std::realloc(m_bytes.get(), capacity));
    if (grown == nullptr) {
        throw std::bad_alloc();
    }
    // realloc has already given up the old block, so it must not be freed again.
    m_bytes.release();
    m_bytes.reset(grown);
    m_capacity = capacity;
}

std::size_t ByteArena::allocate(std::size_t count) {
    ensureCapacity(m_size + count);
    const std::size_t offset = m_size;
    m_size += count;
    return offset;
}

void ByteArena::extendTail(std::size_t count) {
    ensureCapacity(m_size + count);
    m_size += count;
}

}  // namespace ruleweave
