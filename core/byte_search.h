#pragma once

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ruleweave {

// Finds the next of a few marked bytes (the separators and line ends a
// scanner stops at). Fields are short, and most of their bytes are none of
// these: where the processor has SSE2, sixteen bytes are looked at in one step.
class ByteSearch {
public:
    // At most four distinct bytes are marked; `count` is at least one.
    ByteSearch(const unsigned char* marked, int count) noexcept {
        for (bool& isMarked : m_marked) {
            isMarked = false;
        }
        for (int i = 0; i < 4; ++i) {
            // Fewer than four bytes: the last one fills the other slots.
            const unsigned char byte = marked[i < count ? i : count - 1];
            m_marked[byte] = true;
#if defined(__SSE2__)
            m_vectors[i] = _mm_set1_epi8(static_cast<char>(byte));
#endif
        }
    }

    // The index of the first marked byte in [from, size), or `size`.
    std::size_t find(const unsigned char* bytes, std::size_t from,
                     std::size_t size) const noexcept {
        std::size_t i = from;
#if defined(__SSE2__)
        for (; i + 16 <= size; i += 16) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
            const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, m_vectors[0]),
                                                           _mm_cmpeq_epi8(block, m_vectors[1])),
                                              _mm_or_si128(_mm_cmpeq_epi8(block, m_vectors[2]),
                                                           _mm_cmpeq_epi8(block, m_vectors[3])));
            const int mask = _mm_movemask_epi8(hits);
            if (mask != 0) {
                return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
            }
        }
#endif
        while (i < size && !m_marked[bytes[i]]) {
            ++i;
        }
        return i;
    }

private:
    bool m_marked[256];
#if defined(__SSE2__)
    __m128i m_vectors[4];
#endif
};

}  // namespace ruleweave
