#pragma once

#include <cstddef>
#include <cstdint>

namespace ruleweave {

// When a file's table is measured and written on several threads, a stretch
// of whole lines each at a time: only for a text long enough that starting
// the threads costs nothing beside it. Tests lower the bounds so that small
// texts take this way too.
struct ParallelWork {
    std::uint64_t fromBytes = 4 * 1024 * 1024;  // the shortest text shared out
    std::size_t stretchBytes = 128 * 1024;      // about as much text a stretch
    unsigned threads = 0;                       // 0: as many as the processor runs at once
};

}  // namespace ruleweave
