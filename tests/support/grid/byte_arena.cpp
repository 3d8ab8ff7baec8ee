/*
 * Keeps a growing run of bytes in one private anonymous mapping and hands out offsets instead of
 * pointers, because growth may move the mapping. An allocation first secures capacity, then
 * advances the size, then faults in pages if the size has passed those already prepared. Emptying
 * the arena resets only the size, so a later fill reuses the same pages and finds old bytes in
 * them.
 */
#include "tests/support/grid/byte_arena.h"

#include <sys/mman.h>

#include <algorithm>
#include <new>
#include <utility>

#include "core/prefault.h"

namespace ruleweave::test {

namespace {
// Address space only: a page costs nothing until it is written.
constexpr std::size_t kFirstCapacity = std::size_t{1} << 20;
}  // namespace

ByteArena::~ByteArena() {
    if (m_bytes != nullptr) {
        ::munmap(m_bytes, m_capacity);
    }
}

ByteArena::ByteArena(ByteArena&& other) noexcept
    : m_bytes(std::exchange(other.m_bytes, nullptr)),
      m_size(std::exchange(other.m_size, 0)),
      m_capacity(std::exchange(other.m_capacity, 0)),
      m_prefaulted(std::exchange(other.m_prefaulted, 0)) {}

ByteArena& ByteArena::operator=(ByteArena&& other) noexcept {
    if (this != &other) {
        // Takes over the current mapping, so that it is unmapped when `old` leaves this block.
        ByteArena old(std::move(*this));
        m_bytes = std::exchange(other.m_bytes, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_capacity = std::exchange(other.m_capacity, 0);
        m_prefaulted = std::exchange(other.m_prefaulted, 0);
    }
    return *this;
}

void ByteArena::ensureCapacity(std::size_t needed) {
    if (needed <= m_capacity) {
        return;
    }
    // Whole pages, of any size the system may use.
    constexpr std::size_t kGranule = 64 * 1024;
    // Doubling keeps remaps rare: needing 1,100,000 bytes with a capacity of 1 MiB gives 2 MiB.
    const std::size_t capacity =
        (std::max({needed, m_capacity * 2, kFirstCapacity}) + kGranule - 1) / kGranule * kGranule;
    void* grown = m_bytes == nullptr ? ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE,
                                              MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                                     : ::mremap(m_bytes, m_capacity, capacity, MREMAP_MAYMOVE);
    // No member has changed yet, so a failed growth leaves the arena usable with its old mapping.
    if (grown == MAP_FAILED) {
        throw std::bad_alloc();
    }
    m_bytes = static_cast<char*>(grown);
    m_capacity = capacity;
}

void ByteArena::prefaultUpTo(std::size_t size) noexcept {
    constexpr std::size_t kStep = 64 * 1024;
    // A size of 70,000 rounds up to 131,072, so further allocations within that step skip this
    // call.
    const std::size_t end = std::min(m_capacity, (size + kStep - 1) / kStep * kStep);
    prefaultForWriting(m_bytes + m_prefaulted, end - m_prefaulted);
    m_prefaulted = end;
}

std::size_t ByteArena::allocate(std::size_t count) {
    ensureCapacity(m_size + count);
    const std::size_t offset = m_size;
    m_size += count;
    if (m_size > m_prefaulted) {
        prefaultUpTo(m_size);
    }
    return offset;
}

void ByteArena::extendTail(std::size_t count) {
    ensureCapacity(m_size + count);
    m_size += count;
    if (m_size > m_prefaulted) {
        prefaultUpTo(m_size);
    }
}

}  // namespace ruleweave::test
