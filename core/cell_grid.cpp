#include "cell_grid.h"

#include <cstring>
#include <stdexcept>

namespace ruleweave {

namespace {
// Room left behind a relocated cell, so that the vertical line appended after
// padding usually fits without moving the cell again.
constexpr std::size_t kSlack = 4;
}  // namespace

std::string_view CellGrid::cell(int row, int column) const noexcept {
    const Slot* slot = findSlot(row, column);
    if (slot == nullptr || slot->size == 0) {
        return {};
    }
    return {m_arena.at(slot->offset), slot->size};
}

const CellGrid::Slot* CellGrid::findSlot(int row, int column) const noexcept {
    if (row < 0 || row >= m_rowsInUse || column < 0) {
        return nullptr;
    }
    const Row& cells = m_rows[static_cast<std::size_t>(row)];
    if (static_cast<std::size_t>(column) >= cells.size()) {
        return nullptr;
    }
    return &cells[static_cast<std::size_t>(column)];
}

CellGrid::Slot& CellGrid::slotFor(int row, int column) {
    if (row < 0 || row >= kRows || column < 0 || column >= kColumns) {
        throw std::out_of_range("cell outside the grid");
    }
    if (row >= m_rowsInUse) {
        if (static_cast<std::size_t>(row) >= m_rows.size()) {
            m_rows.resize(static_cast<std::size_t>(row) + 1);
        }
        m_rowsInUse = row + 1;
    }
    Row& cells = m_rows[static_cast<std::size_t>(row)];
    if (static_cast<std::size_t>(column) >= cells.size()) {
        cells.resize(static_cast<std::size_t>(column) + 1);
    }
    return cells[static_cast<std::size_t>(column)];
}

char* CellGrid::makeRoom(Slot& slot, std::size_t needed, std::size_t keep) {
    if (needed <= slot.capacity) {
        return m_arena.at(slot.offset);
    }
    const bool atTail = slot.capacity > 0 && slot.offset + slot.capacity == m_arena.size();
    if (atTail) {
        m_arena.extendTail(needed - slot.capacity);
    } else {
        const std::size_t offset = m_arena.allocate(needed + kSlack);
        if (keep > 0) {
            std::memcpy(m_arena.at(offset), m_arena.at(slot.offset), keep);
        }
        slot.offset = offset;
        needed += kSlack;
    }
    slot.capacity = static_cast<std::uint32_t>(needed);
    return m_arena.at(slot.offset);
}

void CellGrid::set(int row, int column, std::string_view bytes) {
    Slot& slot = slotFor(row, column);
    char* text = makeRoom(slot, bytes.size(), 0);
    if (!bytes.empty()) {
        std::memcpy(text, bytes.data(), bytes.size());
    }
    slot.size = static_cast<std::uint32_t>(bytes.size());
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
    char* text = makeRoom(slot, slot.size + added, slot.size) + slot.size;
    for (int i = 0; i < count; ++i) {
        std::memcpy(text, unit.data(), unit.size());
        text += unit.size();
    }
    slot.size += static_cast<std::uint32_t>(added);
}

void CellGrid::pad(int row, int column, std::size_t width, bool padInFront) {
    Slot& slot = slotFor(row, column);
    if (slot.size >= width) {
        return;
    }
    const std::size_t fill = width - slot.size;
    char* text = makeRoom(slot, width, slot.size);
    if (padInFront) {
        std::memmove(text + fill, text, slot.size);
        std::memset(text, ' ', fill);
    } else {
        std::memset(text + slot.size, ' ', fill);
    }
    slot.size = static_cast<std::uint32_t>(width);
}

std::size_t CellGrid::joinedSize(int row, int lastColumn) const noexcept {
    std::size_t total = 0;
    for (int column = 0; column <= lastColumn; ++column) {
        const Slot* slot = findSlot(row, column);
        if (slot == nullptr) {
            break;
        }
        total += slot->size;
    }
    return total;
}

void CellGrid::appendJoined(int row, int lastColumn, std::string& out) const {
    for (int column = 0; column <= lastColumn; ++column) {
        const Slot* slot = findSlot(row, column);
        if (slot == nullptr) {
            break;
        }
        out.append(m_arena.at(slot->offset), slot->size);
    }
}

void CellGrid::clear() noexcept {
    for (int row = 0; row < m_rowsInUse; ++row) {
        m_rows[static_cast<std::size_t>(row)].clear();
    }
    m_rowsInUse = 0;
    m_arena.clear();
}

}  // namespace ruleweave
