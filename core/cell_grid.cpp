/*
 * Stores table text as rows of slots, each slot holding an offset, size and capacity for its bytes
 * in one shared arena. A write goes through slotFor(), which makes the row and column exist, then
 * makeRoom(), which makes the bytes fit, and sets the size last. A block at the end of its arena
 * grows in place; another is moved to the end, and its old place stays unused until clear(). Rows
 * copied by appendRow() may share slots: a room of 0 with a width above 0 marks them, and
 * slotFor() separates them before a write. Offsets are stored because either arena may move.
 */
#include "cell_grid.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace ruleweave {

namespace {
// Room left behind a cell that moves to grow, so that the vertical line
// appended after padding usually fits without moving it again.
constexpr std::size_t kSlack = 4;
}  // namespace

CellGrid::Slot* CellGrid::slots(const Row& row) noexcept {
    return reinterpret_cast<Slot*>(m_slots.at(std::size_t{row.first} * sizeof(Slot)));
}

const CellGrid::Slot* CellGrid::slots(const Row& row) const noexcept {
    return reinterpret_cast<const Slot*>(m_slots.at(std::size_t{row.first} * sizeof(Slot)));
}

// Reading outside the grid gives an empty view, where the writers throw. The view points into
// m_bytes, so the next write may invalidate it.
std::string_view CellGrid::cell(int row, int column) const noexcept {
    const Slot* slot = findSlot(row, column);
    if (slot == nullptr || slot->size == 0) {
        return {};
    }
    return {m_bytes.at(slot->offset), slot->size};
}

const CellGrid::Slot* CellGrid::findSlot(int row, int column) const noexcept {
    if (row < 0 || row >= m_rowsInUse || column < 0) {
        return nullptr;
    }
    const Row& cells = m_rows[static_cast<std::size_t>(row)];
    if (column >= cells.width) {
        return nullptr;
    }
    return slots(cells) + column;
}

CellGrid::Row& CellGrid::rowFor(int row) {
    // Rows skipped over come into use too: with 2 in use, asking for row 5 makes 6.
    if (row >= m_rowsInUse) {
        if (static_cast<std::size_t>(row) >= m_rows.size()) {
            m_rows.resize(static_cast<std::size_t>(row) + 1);
        }
        m_rowsInUse = row + 1;
    }
    return m_rows[static_cast<std::size_t>(row)];
}

CellGrid::Slot& CellGrid::slotFor(int row, int column) {
    if (row < 0 || row >= kRows || column < 0 || column >= kColumns) {
        throw std::out_of_range("cell outside the grid");
    }
    Row& cells = rowFor(row);
    if (cells.room == 0 && cells.width > 0) {
        unshare(cells);
    }
    if (column < cells.width) {
        return slots(cells)[column];
    }
    const auto width = static_cast<std::uint16_t>(column + 1);
    if (width > cells.room) {
        const std::size_t slotCount = m_slots.size() / sizeof(Slot);
        const bool atTail = cells.room > 0 && cells.first + cells.room == slotCount;
        if (atTail) {
            // The row written last, as rows are written one after the other: grow in place.
            m_slots.extendTail((width - cells.room) * sizeof(Slot));
            cells.room = width;
        } else {
            if (slotCount + kColumns > std::numeric_limits<std::uint32_t>::max()) {
                throw std::length_error("grid rows too large");
            }
            // At least doubled, so a row growing column by column seldom moves: with room 2, width
            // 3 gets 4 and width 9 gets 9.
            const std::uint16_t room = std::max<std::uint16_t>(width, 2 * cells.room);
            const std::size_t offset = m_slots.allocate(room * sizeof(Slot));
            if (cells.width > 0) {
                // Copied before first changes, as slots() still has to find the old place.
                std::memcpy(m_slots.at(offset), slots(cells), cells.width * sizeof(Slot));
            }
            cells.first = static_cast<std::uint32_t>(offset / sizeof(Slot));
            cells.room = room;
        }
    }
    // The arena does not clear its bytes, so skipped columns are zeroed here: writing column 4 in
    // a row of width 2 clears slots 2 to 4.
    std::fill(slots(cells) + cells.width, slots(cells) + width, Slot{0, 0, 0});
    cells.width = width;
    return slots(cells)[column];
}

// Gives one row its own slots. The other row keeps the old ones and its room of 0, so it makes a
// copy too when first written.
void CellGrid::unshare(Row& row) {
    const std::size_t offset = m_slots.allocate(row.width * sizeof(Slot));
    Slot* copy = reinterpret_cast<Slot*>(m_slots.at(offset));
    std::memcpy(copy, slots(row), row.width * sizeof(Slot));
    // The bytes stay shared: no room, so that writing any cell moves it first.
    for (int column = 0; column < row.width; ++column) {
        copy[column].capacity = 0;
    }
    row.first = static_cast<std::uint32_t>(offset / sizeof(Slot));
    row.room = row.width;
}

bool CellGrid::rowIsEmpty(int row) const noexcept {
    if (row >= m_rowsInUse) {
        return true;
    }
    const Row& cells = m_rows[static_cast<std::size_t>(row)];
    const Slot* slot = slots(cells);
    return std::all_of(slot, slot + cells.width, [](const Slot& s) { return s.size == 0; });
}

void CellGrid::appendRow(int from, int to, int lastColumn) {
    if (from < 0 || from >= kRows || to < 0 || to >= kRows || lastColumn < 0) {
        throw std::out_of_range("row outside the grid");
    }
    lastColumn = std::min(lastColumn, kColumns - 1);
    // Sharing needs a target without text and a source that ends by lastColumn: a source of width
    // 3 with lastColumn 1 is copied cell by cell.
    const bool share = from != to && from < m_rowsInUse && rowIsEmpty(to) &&
                       m_rows[static_cast<std::size_t>(from)].width <= lastColumn + 1;
    if (!share) {
        for (int column = 0; column <= lastColumn; ++column) {
            // A copy first: appending may move the grid's bytes.
            const std::string bytes(cell(from, column));
            append(to, column, bytes);
        }
        return;
    }
    // rowFor() may resize m_rows, so it runs before the reference to the source row is taken.
    Row& target = rowFor(to);
    Row& source = m_rows[static_cast<std::size_t>(from)];
    // Set before the copy, so that both rows carry the shared mark.
    source.room = 0;
    target = source;
}

char* CellGrid::makeRoom(Slot& slot, std::size_t needed, std::size_t keep) {
    if (needed <= slot.capacity) {
        return m_bytes.at(slot.offset);
    }
    if (needed > kMaxCellSize) {
        throw std::length_error("cell text too long");
    }
    const bool atTail = slot.capacity > 0 && slot.offset + slot.capacity == m_bytes.size();
    if (atTail) {
        m_bytes.extendTail(needed - slot.capacity);
    } else {
        // keep is above 0 only for text being extended: moving such a cell to hold 12 bytes
        // reserves 16.
        if (keep > 0) {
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

// The bytes must not be a view of the grid's own text, which makeRoom() may move before they are
// copied. The old text is not kept (keep is 0); a larger reserve leaves capacity for later
// appends.
void CellGrid::set(int row, int column, std::string_view bytes, std::size_t reserve) {
    Slot& slot = slotFor(row, column);
    char* text = makeRoom(slot, std::max(bytes.size(), std::min(reserve, kMaxCellSize)), 0);
    if (!bytes.empty()) {
        std::memcpy(text, bytes.data(), bytes.size());
    }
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
    // makeRoom() keeps the old text and throws past kMaxCellSize, before the size changes.
    char* text = makeRoom(slot, slot.size + added, slot.size) + slot.size;
    for (int i = 0; i < count; ++i) {
        std::memcpy(text, unit.data(), unit.size());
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
        // The two ranges may overlap, hence memmove: "abcd" padded to 6 moves from 0 to 2.
        std::memmove(text + fill, text, slot.size);
        std::memset(text, ' ', fill);
    } else {
        std::memset(text + slot.size, ' ', fill);
    }
    slot.size = static_cast<std::uint16_t>(width);
}

// Counts the bytes appendJoined() adds for the same arguments; columns past the row's width count
// as empty.
std::size_t CellGrid::joinedSize(int row, int lastColumn) const noexcept {
    if (row < 0 || row >= m_rowsInUse || lastColumn < 0) {
        return 0;
    }
    const Row& cells = m_rows[static_cast<std::size_t>(row)];
    const Slot* slot = slots(cells);
    const int end = std::min<int>(lastColumn + 1, cells.width);
    std::size_t total = 0;
    for (int column = 0; column < end; ++column) {
        total += slot[column].size;
    }
    return total;
}

void CellGrid::appendJoined(int row, int lastColumn, std::string& out) const {
    if (row < 0 || row >= m_rowsInUse || lastColumn < 0) {
        return;
    }
    const Row& cells = m_rows[static_cast<std::size_t>(row)];
    const Slot* slot = slots(cells);
    const int end = std::min<int>(lastColumn + 1, cells.width);
    for (int column = 0; column < end; ++column) {
        out.append(m_bytes.at(slot[column].offset), slot[column].size);
    }
}

// The arenas keep their storage, so old bytes stay behind the new ends; views taken before must
// not be used.
void CellGrid::clear() noexcept {
    m_rows.clear();
    m_rowsInUse = 0;
    m_slots.clear();
    m_bytes.clear();
}

}  // namespace ruleweave
