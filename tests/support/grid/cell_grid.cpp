/*
 * Stores the cells on three linked levels: a row record points to a run of slots in one arena, and
 * a slot points to its text in another. Cell writers obtain a slot through slotFor, which creates,
 * unshares, widens or re-lays the row as needed, then get space from makeRoom before they store
 * the bytes and the new size. Readers follow the same levels without creating anything and treat
 * absent rows and slots as empty text. Runs that are outgrown stay unused in the arenas until the
 * grid is cleared.
 */
#include "tests/support/grid/cell_grid.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>

namespace ruleweave::test {

namespace {
// Room left behind a cell that moves to grow, so that the vertical line
// appended after padding usually fits without moving it again.
constexpr std::size_t kSlack = 4;

// Copies `count` bytes. Cells are mostly a few bytes long, where a call to
// memcpy costs more than the copy: up to sixteen bytes are moved inline, as
// two overlapping words.
inline void copyBytes(char* to, const char* from, std::size_t count) noexcept {
    // For 11 bytes the head covers bytes 0 to 7 and the tail bytes 3 to 10.
    if (count >= 8 && count <= 16) {
        std::uint64_t head;
        std::uint64_t tail;
        std::memcpy(&head, from, 8);
        std::memcpy(&tail, from + count - 8, 8);
        std::memcpy(to, &head, 8);
        std::memcpy(to + count - 8, &tail, 8);
    } else if (count >= 4 && count < 8) {
        std::uint32_t head;
        std::uint32_t tail;
        std::memcpy(&head, from, 4);
        std::memcpy(&tail, from + count - 4, 4);
        std::memcpy(to, &head, 4);
        std::memcpy(to + count - 4, &tail, 4);
    } else if (count > 0 && count < 4) {
        to[0] = from[0];
        to[count / 2] = from[count / 2];
        to[count - 1] = from[count - 1];
    } else if (count > 16) {
        std::memcpy(to, from, count);
    }
}

// Index of the slot that holds `column` in a row of `layout`; -1 when the
// layout keeps no slot for it.
int slotIndex(std::uint16_t layout, int column) noexcept {
    // With odd columns, columns 0, 1, 3 and 5 take slots 0 to 3 and column 2 has none; with even
    // columns, column 4 takes slot 2.
    switch (layout) {
        case 1:  // odd columns and column 0
            return column == 0 ? 0 : column % 2 != 0 ? (column + 1) / 2 : -1;
        case 2:  // even columns
            return column % 2 == 0 ? column / 2 : -1;
        default:
            return column;
    }
}

// Inverts slotIndex. Columns rise with the index in each layout, which lets the joining loops stop
// at the first column past their limit.
int columnOf(std::uint16_t layout, int index) noexcept {
    switch (layout) {
        case 1:
            return index == 0 ? 0 : 2 * index - 1;
        case 2:
            return 2 * index;
        default:
            return index;
    }
}
}  // namespace

static_assert(CellGrid::kColumns < (1 << 14), "a row's room has fourteen bits");

CellGrid::CellGrid() {
    // Room for every row at once: growing the table of rows would copy it,
    // and its pages are touched only as rows come into use.
    m_rows.reserve(kRows);
}

// A grid moved from is empty.
CellGrid::CellGrid(CellGrid&& other) noexcept
    : m_rows(std::move(other.m_rows)),
      m_rowsInUse(std::exchange(other.m_rowsInUse, 0)),
      m_slots(std::move(other.m_slots)),
      m_bytes(std::move(other.m_bytes)) {
    // The standard promises only a valid state for a moved-from vector, so it is emptied here to
    // agree with the zero row count.
    other.m_rows.clear();
}

CellGrid& CellGrid::operator=(CellGrid&& other) noexcept {
    if (this != &other) {
        m_rows = std::move(other.m_rows);
        m_rowsInUse = std::exchange(other.m_rowsInUse, 0);
        m_slots = std::move(other.m_slots);
        m_bytes = std::move(other.m_bytes);
        other.m_rows.clear();
    }
    return *this;
}

// The mapping is page-aligned and filled in multiples of sizeof(Slot), so the cast pointer is
// aligned. It holds until m_slots next grows.
CellGrid::Slot* CellGrid::slotsOf(const Row& row) noexcept {
    return reinterpret_cast<Slot*>(m_slots.at(std::size_t{row.first} * sizeof(Slot)));
}

const CellGrid::Slot* CellGrid::slotsOf(const Row& row) const noexcept {
    return reinterpret_cast<const Slot*>(m_slots.at(std::size_t{row.first} * sizeof(Slot)));
}

int CellGrid::lastColumnOf(const Row& row) noexcept {
    return row.count == 0 ? -1 : columnOf(row.layout, row.count - 1);
}

// The view points into m_bytes, so a later write to the grid may leave it dangling.
std::string_view CellGrid::cell(int row, int column) const noexcept {
    const Slot* slot = findSlot(row, column);
    if (slot == nullptr || slot->size == 0) {
        return {};
    }
    return {m_bytes.at(slot->offset), slot->size};
}

const CellGrid::Slot* CellGrid::findSlot(int row, int column) const noexcept {
    // The column check matters for odd-column rows, where slotIndex would turn column -1 into slot
    // 0.
    if (row < 0 || row >= m_rowsInUse || column < 0) {
        return nullptr;
    }
    const Row& cells = m_rows[static_cast<std::size_t>(row)];
    const int index = slotIndex(cells.layout, column);
    if (index < 0 || index >= cells.count) {
        return nullptr;
    }
    return slotsOf(cells) + index;
}

CellGrid::Row& CellGrid::rowFor(int row) {
    if (row >= m_rowsInUse) {
        if (static_cast<std::size_t>(row) >= m_rows.size()) {
            m_rows.resize(static_cast<std::size_t>(row) + 1);
        }
        m_rowsInUse = row + 1;
    }
    return m_rows[static_cast<std::size_t>(row)];
}

// The reference stays good while m_bytes grows, as slots live in the other arena, but not past the
// next allocation in m_slots.
CellGrid::Slot& CellGrid::slotFor(int row, int column) {
    if (row < 0 || row >= kRows || column < 0 || column >= kColumns) {
        throw std::out_of_range("cell outside the grid");
    }
    Row& cells = rowFor(row);
    // No room means either a row without slots or one that shares them; the slot count tells the
    // two apart.
    if (cells.room == 0) {
        if (cells.count > 0) {
            unshare(cells);
        } else {
            // A new row: the parser writes data rows from column 1, the frame
            // rule rows from column 0.
            cells.layout = column % 2 != 0 ? kOddColumns : kEvenColumns;
        }
    }
    int index = slotIndex(cells.layout, column);
    if (index < 0) {
        spreadToEveryColumn(cells, column);
        index = column;
    }
    if (index < cells.count) {
        return slotsOf(cells)[index];
    }
    const auto count = static_cast<std::uint16_t>(index + 1);
    if (count > cells.room) {
        const std::size_t slotCount = m_slots.size() / sizeof(Slot);
        const bool atTail = cells.room > 0 && cells.first + cells.room == slotCount;
        if (atTail) {
            // The row written last, as rows are written one after the other: grow in place.
            m_slots.extendTail((count - cells.room) * sizeof(Slot));
            cells.room = count;
        } else {
            if (slotCount + kColumns > std::numeric_limits<std::uint32_t>::max()) {
                throw std::length_error("grid rows too large");
            }
            // Doubling spares a row from moving at each new column when writes to several rows
            // alternate: room 4 and a count of 5 give 8.
            const auto room = static_cast<std::uint16_t>(
                std::min(std::max<int>(count, 2 * cells.room), kColumns));
            const std::size_t offset = m_slots.allocate(room * sizeof(Slot));
            if (cells.count > 0) {
                std::memcpy(m_slots.at(offset), slotsOf(cells), cells.count * sizeof(Slot));
            }
            cells.first = static_cast<std::uint32_t>(offset / sizeof(Slot));
            cells.room = room;
        }
    }
    // Arena bytes may be left from an earlier table, so the slots between the old count and the
    // new one are zeroed; otherwise they would refer to stray text.
    std::fill(slotsOf(cells) + cells.count, slotsOf(cells) + count, Slot{0, 0, 0});
    cells.count = count;
    return slotsOf(cells)[index];
}

void CellGrid::spreadToEveryColumn(Row& row, int column) {
    const int count = std::max(lastColumnOf(row), column) + 1;
    const std::size_t offset = m_slots.allocate(static_cast<std::size_t>(count) * sizeof(Slot));
    Slot* spread = reinterpret_cast<Slot*>(m_slots.at(offset));
    std::fill(spread, spread + count, Slot{0, 0, 0});
    // Fetched after the allocation, which may have moved the arena.
    const Slot* old = slotsOf(row);
    for (int index = 0; index < row.count; ++index) {
        spread[columnOf(row.layout, index)] = old[index];
    }
    row.first = static_cast<std::uint32_t>(offset / sizeof(Slot));
    // This needs the old layout, so the layout is changed last. An odd-column row with slots for
    // columns 0, 1 and 3, spread for column 6, gets count 4 and room 7; slotFor then zeroes slots
    // 4 to 6.
    row.count = static_cast<std::uint16_t>(lastColumnOf(row) + 1);
    row.room = static_cast<std::uint16_t>(count);
    row.layout = kEveryColumn;
}

// Gives this row its own slots. The other sharers keep the old run and their room of 0, so even
// the last of them copies it on its next write.
void CellGrid::unshare(Row& row) {
    const std::size_t offset = m_slots.allocate(row.count * sizeof(Slot));
    Slot* copy = reinterpret_cast<Slot*>(m_slots.at(offset));
    std::memcpy(copy, slotsOf(row), row.count * sizeof(Slot));
    // The bytes stay shared: no room, so that writing any cell moves it first.
    for (int index = 0; index < row.count; ++index) {
        copy[index].capacity = 0;
    }
    row.first = static_cast<std::uint32_t>(offset / sizeof(Slot));
    row.room = row.count;
}

bool CellGrid::rowIsEmpty(int row) const noexcept {
    if (row >= m_rowsInUse) {
        return true;
    }
    const Row& cells = m_rows[static_cast<std::size_t>(row)];
    const Slot* slot = slotsOf(cells);
    return std::all_of(slot, slot + cells.count, [](const Slot& s) { return s.size == 0; });
}

void CellGrid::appendRow(int from, int to, int lastColumn) {
    if (from < 0 || from >= kRows || to < 0 || to >= kRows || lastColumn < 0) {
        throw std::out_of_range("row outside the grid");
    }
    lastColumn = std::min(lastColumn, kColumns - 1);
    // The source may have no slot beyond lastColumn, or the target would gain cells that were not
    // asked for.
    const bool share = from != to && from < m_rowsInUse && rowIsEmpty(to) &&
                       lastColumnOf(m_rows[static_cast<std::size_t>(from)]) <= lastColumn;
    if (!share) {
        for (int column = 0; column <= lastColumn; ++column) {
            // A copy first: appending may move the grid's bytes.
            const std::string bytes(cell(from, column));
            append(to, column, bytes);
        }
        return;
    }
    // Taken before `source`, as rowFor may resize m_rows.
    Row& target = rowFor(to);
    Row& source = m_rows[static_cast<std::size_t>(from)];
    // Set before the copy, so that both rows carry the mark of sharing and whichever is written
    // goes through unshare.
    source.room = 0;
    target = source;
}

// Returns where the slot's text starts, valid until m_bytes next grows. The caller sets slot.size.
char* CellGrid::makeRoom(Slot& slot, std::size_t needed, std::size_t keep) {
    if (needed <= slot.capacity) {
        return m_bytes.at(slot.offset);
    }
    if (needed > kMaxCellSize) {
        throw std::length_error("cell text too long");
    }
    // Zero capacity rules out cells whose bytes another row may still use, so these move instead
    // of growing in place.
    const bool atTail = slot.capacity > 0 && slot.offset + slot.capacity == m_bytes.size();
    if (atTail) {
        m_bytes.extendTail(needed - slot.capacity);
    } else {
        if (keep > 0) {
            // Only a cell with text to keep gets slack: one brought to 10 bytes takes 14. The cap
            // keeps the capacity within its 16 bits.
            needed = std::min(needed + kSlack, kMaxCellSize);
        }
        if (m_bytes.size() + needed > std::numeric_limits<std::uint32_t>::max()) {
            throw std::length_error("grid text too large");
        }
        const std::size_t offset = m_bytes.allocate(needed);
        if (keep > 0) {
            std::memcpy(m_bytes.at(offset), m_bytes.at(slot.offset), keep);
        }
        slot.offset = static_cast<std::uint32_t>(offset);
    }
    slot.capacity = static_cast<std::uint16_t>(needed);
    return m_bytes.at(slot.offset);
}

void CellGrid::set(int row, int column, std::string_view bytes, std::size_t reserve) {
    Slot& slot = slotFor(row, column);
    // Nothing is kept, as the old text is replaced. The reserve is capped so that only the text
    // itself can exceed the cell limit.
    char* text = makeRoom(slot, std::max(bytes.size(), std::min(reserve, kMaxCellSize)), 0);
    copyBytes(text, bytes.data(), bytes.size());
    slot.size = static_cast<std::uint16_t>(bytes.size());
}

void CellGrid::append(int row, int column, std::string_view bytes) {
    appendRepeated(row, column, bytes, 1);
}

void CellGrid::appendRepeated(int row, int column, std::string_view unit, int count) {
    if (unit.empty() || count <= 0) {
        return;
    }
    Slot& slot = slotFor(row, column);
    const std::size_t added = unit.size() * static_cast<std::size_t>(count);
    // makeRoom throws beyond kMaxCellSize, so the new size fits its 16 bits.
    char* text = makeRoom(slot, slot.size + added, slot.size) + slot.size;
    for (int i = 0; i < count; ++i) {
        copyBytes(text, unit.data(), unit.size());
        text += unit.size();
    }
    slot.size = static_cast<std::uint16_t>(slot.size + added);
}

void CellGrid::pad(int row, int column, std::size_t width, bool padInFront) {
    Slot& slot = slotFor(row, column);
    if (slot.size >= width) {
        return;
    }
    const std::size_t fill = width - slot.size;
    char* text = makeRoom(slot, width, slot.size);
    if (padInFront) {
        // The ranges may overlap: padding "123" to 5 moves it from offset 0 to 2, then blanks
        // offsets 0 and 1.
        std::memmove(text + fill, text, slot.size);
        std::memset(text, ' ', fill);
    } else {
        std::memset(text + slot.size, ' ', fill);
    }
    slot.size = static_cast<std::uint16_t>(width);
}

std::size_t CellGrid::joinedSize(int row, int lastColumn) const noexcept {
    if (row < 0 || row >= m_rowsInUse || lastColumn < 0) {
        return 0;
    }
    const Row& cells = m_rows[static_cast<std::size_t>(row)];
    const Slot* slot = slotsOf(cells);
    std::size_t total = 0;
    for (int index = 0; index < cells.count && columnOf(cells.layout, index) <= lastColumn;
         ++index) {
        total += slot[index].size;
    }
    return total;
}

void CellGrid::appendJoined(int row, int lastColumn, std::string& out) const {
    if (row < 0 || row >= m_rowsInUse || lastColumn < 0) {
        return;
    }
    const Row& cells = m_rows[static_cast<std::size_t>(row)];
    const Slot* slot = slotsOf(cells);
    // Sized once and filled, as a line has hundreds of short cells.
    std::size_t at = out.size();
    // joinedSize must stop at the same slot as the loop below, or the copies would not match the
    // space made here.
    out.resize(at + joinedSize(row, lastColumn));
    for (int index = 0; index < cells.count && columnOf(cells.layout, index) <= lastColumn;
         ++index) {
        copyBytes(out.data() + at, m_bytes.at(slot[index].offset), slot[index].size);
        at += slot[index].size;
    }
}

// Storage is kept for the next table. rowFor later builds fresh row records, so the old slots are
// not reached.
void CellGrid::clear() noexcept {
    m_rows.clear();
    m_rowsInUse = 0;
    m_slots.clear();
    m_bytes.clear();
}

}  // namespace ruleweave::test
