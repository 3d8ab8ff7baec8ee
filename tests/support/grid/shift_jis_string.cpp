/*
 * Keeps a string in one heap block, a header with size and capacity followed by the bytes, and
 * does without a block while nothing has been stored. Both ways of appending reserve room first
 * and then write behind the current size. No terminating zero is kept, so readers must go by
 * size().
 */
#include "tests/support/grid/shift_jis_string.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace ruleweave::test {

String::String(std::string_view bytes) {
    append(bytes);
}

String::String(const String& other) {
    append(other.view());
}

String& String::operator=(const String& other) {
    if (this != &other) {
        // The copy is made before anything is replaced, so a failed allocation leaves this string
        // as it was.
        String copy(other);
        *this = std::move(copy);
    }
    return *this;
}

std::size_t String::size() const noexcept {
    return m_block ? header()->size : 0;
}

const char* String::data() const noexcept {
    return m_block ? bytes() : "";
}

void String::reserveExtra(std::size_t extra) {
    const std::size_t size = this->size();
    const std::size_t capacity = m_block ? header()->capacity : 0;
    if (size + extra <= capacity) {
        return;
    }
    // At least doubles: a full block of 16 that needs one more byte grows to 32.
    const std::size_t newCapacity = std::max({size + extra, capacity * 2, std::size_t{16}});
    void* grown = std::realloc(m_block.get(), sizeof(Header) + newCapacity);
    // A failed realloc leaves the old block valid, and m_block still owns it.
    if (grown == nullptr) {
        throw std::bad_alloc();
    }
    // realloc has already disposed of the old block, so ownership is given up without freeing it a
    // second time.
    m_block.release();
    m_block.reset(static_cast<char*>(grown));
    header()->size = size;
    header()->capacity = newCapacity;
}

void String::append(std::string_view added) {
    if (added.empty()) {
        return;
    }
    // May move the block, so the added bytes must not be a view of this string.
    reserveExtra(added.size());
    std::memcpy(bytes() + header()->size, added.data(), added.size());
    header()->size += added.size();
}

void String::appendRepeated(std::string_view unit, std::size_t count) {
    if (unit.empty() || count == 0) {
        return;
    }
    reserveExtra(unit.size() * count);
    for (std::size_t i = 0; i < count; ++i) {
        std::memcpy(bytes() + header()->size, unit.data(), unit.size());
        header()->size += unit.size();
    }
}

}  // namespace ruleweave::test
