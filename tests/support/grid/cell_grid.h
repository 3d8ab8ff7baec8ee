#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/grid/byte_arena.h"

namespace ruleweave::test {

// The 10001 x 513 grid of byte strings that a conversion fills.
// Logically every slot exists for the grid's whole life; physically a row is
// created when first written, only as wide as its highest written column, and
// both the rows' slots and the cells' bytes live in arenas. Time and memory
// therefore follow the table converted, and clearing visits only the rows the
// last table wrote.
class CellGrid {
public:
    static constexpr int kRows = 10001;
    static constexpr int kColumns = 513;
    // Longest text a cell can hold; a table's cells stay below 300 bytes.
    static constexpr std::size_t kMaxCellSize = 65535;

    CellGrid();
    CellGrid(CellGrid&& other) noexcept;
    CellGrid& operator=(CellGrid&& other) noexcept;

    std::string_view cell(int row, int column) const noexcept;

    // The bytes written must not come from the grid itself. `reserve` is room
    // to keep for the cell's later growth, so that it need not move then.
    void set(int row, int column, std::string_view bytes, std::size_t reserve = 0);
    void append(int row, int column, std::string_view bytes);
    void appendRepeated(int row, int column, std::string_view unit, int count);
    // Pads the cell's text with spaces to `width` bytes: in front of it when
    // `padInFront` is set (right alignment), else behind it.
    void pad(int row, int column, std::size_t width, bool padInFront);

    // Appends cells 0 to lastColumn of row `from` to the same cells of row
    // `to`. Into an empty row nothing is copied: the two rows share their
    // cells until either is written again.
    void appendRow(int from, int to, int lastColumn);

    // Appends cells 0 to lastColumn of `row` to `out`.
    void appendJoined(int row, int lastColumn, std::string& out) const;
    std::size_t joinedSize(int row, int lastColumn) const noexcept;

    // Empties every cell.
    void clear() noexcept;

    // Rows physically in use; rows at or past it are empty.
    int rowsInUse() const noexcept { return m_rowsInUse; }

private:
    // A cell: its bytes in m_bytes. Eight bytes, as a large table has a
    // million of them.
    struct Slot {
        std::uint32_t offset;
        std::uint16_t size;
        std::uint16_t capacity;
    };
    // Which columns a row keeps slots for. A data row holds text only in
    // column 0 and the odd columns, a rule row only in the even ones, so such
    // rows keep slots for those columns alone; a row written otherwise turns
    // into a row with a slot for every column.
    enum Layout : std::uint16_t { kEveryColumn, kOddColumns, kEvenColumns };
    // A row: `count` slots in use from `first` in m_slots, room for `room`.
    // A row with slots but no room shares them, and their cells' bytes, with
    // other rows: it copies them before it is written.
    struct Row {
        Row() : room(0), layout(kEveryColumn) {}
        std::uint32_t first = 0;
        std::uint16_t count = 0;
        std::uint16_t room : 14;
        std::uint16_t layout : 2;
    };

    Slot* slotsOf(const Row& row) noexcept;
    const Slot* slotsOf(const Row& row) const noexcept;
    // Creates the row when it is not in use yet.
    Row& rowFor(int row);
    Slot& slotFor(int row, int column);
    void unshare(Row& row);
    void spreadToEveryColumn(Row& row, int column);
    // Highest column the row keeps a slot for; -1 when it has none.
    static int lastColumnOf(const Row& row) noexcept;
    bool rowIsEmpty(int row) const noexcept;
    const Slot* findSlot(int row, int column) const noexcept;
    // Makes the slot able to hold `needed` bytes, keeping its first `keep` bytes.
    char* makeRoom(Slot& slot, std::size_t needed, std::size_t keep);

    std::vector<Row> m_rows;
    int m_rowsInUse = 0;
    ByteArena m_slots;
    ByteArena m_bytes;
};

}  // namespace ruleweave::test
