#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "look_alikes.h"
#include "width_counting.h"

namespace ruleweave {

// One text line of a cell as it is written.
struct CellLine {
    std::string_view text;
    // A piece of a line too wide for its column: aligned left whatever it holds.
    bool wrapped = false;
};

// Cuts cells into the text lines they are written in: a cell's own lines
// where it may hold line feeds (quoted CSV), each line wider than the wrap
// width cut again, never inside a character, after the last space (ASCII or
// full-width) that leaves the piece within the width, else at the width. A
// number is never cut. Every byte of the cell stays, in order; the line
// feeds between its lines are left out.
class CellLines {
public:
    CellLines(WidthCounting counting, const LookAlikeForms& forms, std::size_t wrapWidth,
              bool cellsMayBreak)
        : m_counting(counting),
          m_forms(forms),
          m_wrapWidth(wrapWidth),
          m_cellsMayBreak(cellsMayBreak) {}

    // Whether `text`, `width` wide, is written on more than one line.
    bool breaks(std::string_view text, std::size_t width) const;
    // The lines of `text`, in place of what `lines` held.
    void split(std::string_view text, std::vector<CellLine>& lines) const;

private:
    void wrap(std::string_view line, std::vector<CellLine>& lines) const;

    const WidthCounting m_counting;
    const LookAlikeForms& m_forms;
    const std::size_t m_wrapWidth;
    const bool m_cellsMayBreak;
};

}  // namespace ruleweave
