#include "cell_lines.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "number_rule.h"

namespace ruleweave {

bool CellLines::breaks(std::string_view text, std::size_t width, std::size_t wrapWidth) const {
    if (m_cellsMayBreak && std::memchr(text.data(), '\n', text.size()) != nullptr) {
        return true;
    }
    return wrapWidth > 0 && width > wrapWidth && !isNumberText(text, m_numbers, m_counting.code());
}

void CellLines::split(std::string_view text, std::vector<CellLine>& lines,
                      std::size_t wrapWidth) const {
    lines.clear();
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end =
            m_cellsMayBreak ? std::min(text.find('\n', start), text.size()) : text.size();
        wrap(text.substr(start, end - start), lines, wrapWidth);
        start = end + 1;
    }
}

void CellLines::wrap(std::string_view line, std::vector<CellLine>& lines,
                     std::size_t wrapWidth) const {
    if (wrapWidth == 0 || isNumberText(line, m_numbers, m_counting.code()) ||
        m_counting.of(line, m_forms) <= wrapWidth) {
        lines.push_back({line, false});
        return;
    }
    std::size_t start = 0;
    while (start < line.size()) {
        // Clusters are taken while they fit, noting the last run of spaces
        // after something (the best break) and the last place where the
        // Japanese rules allow one. The next line starts at most one line
        // back, so each byte is looked at a few times at most.
        std::size_t at = start;
        std::size_t width = 0;
        std::size_t spaceRun = std::string_view::npos;  // where the run the scan is in began
        std::size_t beforeSpaces = 0;                   // the last run's start, its end after it
        std::size_t afterSpaces = 0;
        std::size_t allowed = 0;
        BreakRole before = BreakRole::Other;
        Cluster cluster;
        bool overflows = false;
        while (at < line.size()) {
            cluster = m_clusters.at(line, at);
            if (at > start && before != BreakRole::NoEnd && cluster.role != BreakRole::NoStart) {
                allowed = at;
            }
            if (cluster.role == BreakRole::Space) {
                spaceRun = std::min(spaceRun, at);
            } else {
                if (spaceRun != std::string_view::npos && spaceRun > start) {
                    beforeSpaces = spaceRun;
                    afterSpaces = at;
                }
                spaceRun = std::string_view::npos;
            }
            const std::size_t clusterWidth = widthOf(line, at, cluster);
            if (width + clusterWidth > wrapWidth) {
                overflows = true;
                break;
            }
            width += clusterWidth;
            at += cluster.length;
            before = cluster.role;
        }
        if (!overflows) {
            lines.push_back({line.substr(start), true});
            return;
        }
        // The spaces at a break are left out; a cluster wider than the width
        // still takes a line of its own.
        std::size_t end = at;
        if (spaceRun != std::string_view::npos && spaceRun > start) {
            end = spaceRun;
        } else if (beforeSpaces > 0) {
            end = beforeSpaces;
            at = afterSpaces;
        } else if (allowed > start) {
            end = at = allowed;
        } else if (at == start) {
            end = at = start + cluster.length;
        }
        lines.push_back({line.substr(start, end - start), true});
        start = at;
        while (start < line.size()) {
            const Cluster next = m_clusters.at(line, start);
            if (next.role != BreakRole::Space) {
                break;
            }
            start += next.length;
        }
    }
}

}  // namespace ruleweave
