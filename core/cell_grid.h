#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "byte_arena.h"

namespace ruleweave {

// The 10001 x 513 grid of byte strings that a conversion fills.
// Logically every slot exists for the grid's whole life; physically a row is
// created when first written, only as wide as its highest written column, and
// the cells' bytes live in one arena. Time and memory therefore follow the
// table converted, and clearing visits only the rows the last table wrote.
class CellGrid {
public:
    static constexpr int kRows = 10001;
    static constexpr int kColumns = 513;

    std::string_view cell(int row, int column) const noexcept;

    // The bytes written must not come from the grid itself.
    void set(int row, int column, std::string_view bytes);
    void append(int row, int column, std::string_view bytes);
    void appendRepeated(int row, int column, std::string_view unit, int count);
    // Pads the cell's text with spaces to `width` bytes: in front of it when
    // `padInFront` is set (right alignment), else behind it.
    void pad(int row, int column, std::size_t width, bool padInFront);

    // Appends cells 0 to lastColumn of `row` to `out`.
    void appendJoined(int row, int lastColumn, std::string& out) const;
    std::size_t joinedSize(int row, int lastColumn) const noexcept;

    // Empties every cell.
    void clear() noexcept;

    // Rows physically in use; rows at or past it are empty.
    int rowsInUse() const noexcept { return m_rowsInUse; }

private:
    struct Slot {
        std::size_t offset = 0;
        std::uint32_t size = 0;
        std::uint32_t capacity = 0;
    };
    using Row = std::vector<Slot>;

    Slot& slotFor(int row, int column);
    const Slot* findSlot(int row, int column) const noexcept;
    // Makes the slot able to hold `needed` bytes, keeping its first `keep` bytes.
    char* makeRoom(Slot& slot, std::size_t needed, std::size_t keep);

    std::vector<Row> m_rows;
    int m_rowsInUse = 0;
    ByteArena m_arena;
};

}  // namespace ruleweave
