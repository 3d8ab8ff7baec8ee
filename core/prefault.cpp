/*
 * Maps or drops a buffer's pages through madvise, after narrowing the range to whole pages;
 * madvise's result is ignored, so callers learn of no failure.
 */
#include "prefault.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace ruleweave {

namespace {

// The whole pages within [begin, begin + size), as [first, end).
struct PageRange {
    std::uintptr_t first;
    std::uintptr_t end;
};

PageRange wholePages(void* begin, std::size_t size) noexcept {
    static const auto pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(begin);
    // Rounds inward, sparing neighbours' bytes on shared pages: with 4096-byte pages, 5000 bytes
    // from 4000 give [4096, 8192).
    return {(start + pageSize - 1) / pageSize * pageSize, (start + size) / pageSize * pageSize};
}

}  // namespace

void prefaultForWriting(void* begin, std::size_t size) noexcept {
#ifdef MADV_POPULATE_WRITE
    const PageRange pages = wholePages(begin, size);
    if (pages.end > pages.first) {
        ::madvise(reinterpret_cast<void*>(pages.first), pages.end - pages.first,
                  MADV_POPULATE_WRITE);
    }
#else
    (void)begin;
    (void)size;
#endif
}

void releasePages(void* begin, std::size_t size) noexcept {
    const PageRange pages = wholePages(begin, size);
    // A range within one page can put end below first, and the unsigned length would wrap.
    if (pages.end > pages.first) {
        ::madvise(reinterpret_cast<void*>(pages.first), pages.end - pages.first, MADV_DONTNEED);
    }
}

}  // namespace ruleweave
