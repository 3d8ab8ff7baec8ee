#pragma once

#include <cstddef>

namespace ruleweave {

// Maps the whole pages within [begin, begin + size) for writing, all in one
// call. Pages first touched one by one cost a fault each, which here is far
// dearer than mapping them together; where the system cannot, nothing happens.
void prefaultForWriting(void* begin, std::size_t size) noexcept;

// Gives the whole pages within [begin, begin + size) back to the system. The
// memory stays allocated; a page written again is mapped afresh, cleared.
void releasePages(void* begin, std::size_t size) noexcept;

}  // namespace ruleweave
