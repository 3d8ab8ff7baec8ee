#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "line_breaks.h"
#include "look_alikes.h"
#include "number_rule.h"
#include "width_counting.h"

namespace ruleweave {

// One text line of a cell as it is written.
struct CellLine {
    std::string_view text;
    // A part of a line too wide for its column: aligned left whatever it holds.
    bool wrapped = false;
};

// Cuts cells into the text lines they are written in: a cell's own lines
// where it may hold line feeds (quoted CSV), each line wider than the wrap
// width cut again, never inside a grapheme cluster: at the last run of
// spaces (ASCII or full-width) that leaves the part within the width, else
// at the last place within it where a Japanese line may break (no closing
// bracket or quote, 、。，．・ー, small kana and the like first on a line,
// no opening bracket or quote last), else at the width. The spaces at a break
// are left out; every other byte of the cell stays, in order, as do the
// cell's own leading and trailing spaces. A number is never cut. The line
// feeds between its lines are left out. Linear in the cell's length.
class CellLines {
public:
    CellLines(WidthCounting counting, const LookAlikeForms& forms, std::size_t wrapWidth,
              bool cellsMayBreak, NumberRule numbers = NumberRule::Plain)
        : m_counting(counting),
          m_forms(forms),
          m_wrapWidth(wrapWidth),
          m_cellsMayBreak(cellsMayBreak),
          m_numbers(numbers),
          m_clusters(counting.code(), counting.ambiguous(), counting.showsControls()),
          m_widthIsLength(!counting.countsColumns() && counting.code() == TextCode::Cp932),
          m_clusterColumnsAreWidths(counting.countsColumns() && counting.code() == TextCode::Utf8) {
    }

    // Whether `text`, `width` wide, is written on more than one line.
    bool breaks(std::string_view text, std::size_t width) const {
        return breaks(text, width, m_wrapWidth);
    }
    // The lines of `text`, in place of what `lines` held.
    void split(std::string_view text, std::vector<CellLine>& lines) const {
        split(text, lines, m_wrapWidth);
    }
    // The same for a column of its own wrap width (0: none).
    bool breaks(std::string_view text, std::size_t width, std::size_t wrapWidth) const;
    void split(std::string_view text, std::vector<CellLine>& lines, std::size_t wrapWidth) const;

private:
    void wrap(std::string_view line, std::vector<CellLine>& lines, std::size_t wrapWidth) const;
    // The width of the cluster at `at`, looked at once per cluster: inline.
    std::size_t widthOf(std::string_view line, std::size_t at, const Cluster& cluster) const {
        if (m_widthIsLength) {
            // A control shown as "^X" takes two bytes for its one.
            const auto first = static_cast<unsigned char>(line[at]);
            const bool control = first < 0x20 || first == 0x7F;
            return cluster.length + (control && m_counting.showsControls() ? 1 : 0);
        }
        return m_clusterColumnsAreWidths ? cluster.columns
                                         : m_counting.of(line.substr(at, cluster.length), m_forms);
    }

    const WidthCounting m_counting;
    const LookAlikeForms& m_forms;
    const std::size_t m_wrapWidth;
    const bool m_cellsMayBreak;
    const NumberRule m_numbers;
    const ClusterReader m_clusters;
    // The desktop layout counts code page 932 bytes: a cluster is as wide as it is long.
    const bool m_widthIsLength;
    // The terminal layout of UTF-8 text counts the columns the reader gives.
    const bool m_clusterColumnsAreWidths;
};

}  // namespace ruleweave
