#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "cell_text.h"

// Where a cell's text stands in its column, for every writer: the ruled
// table aligns each line of a cell on its own, a Markdown table a column as
// a whole.
namespace ruleweave {

enum class Alignment { Left, Right };

// A number stands right, any other text left, and so does every piece of a
// line wrapped to fit its column.
inline Alignment alignmentOf(std::string_view line, bool wrapped = false) noexcept {
    return !wrapped && IsNumericText(line) ? Alignment::Right : Alignment::Left;
}

// The columns whose cells after the heading are all numbers, one of them at
// least not empty: such a column stands right as a whole.
class NumberColumns {
public:
    // A cell of a record after the first.
    void note(std::size_t column, std::string_view text) {
        if (column >= m_numbers.size()) {
            m_numbers.resize(column + 1);
            m_texts.resize(column + 1);
        }
        if (!IsNumericText(text)) {
            m_texts[column] = true;
        } else if (!text.empty()) {
            m_numbers[column] = true;
        }
    }

    // One flag for each column noted.
    std::vector<bool> columns() const {
        std::vector<bool> numbers(m_numbers.size());
        for (std::size_t column = 0; column < numbers.size(); ++column) {
            numbers[column] = m_numbers[column] && !m_texts[column];
        }
        return numbers;
    }

private:
    std::vector<bool> m_numbers;
    std::vector<bool> m_texts;
};

// The alignment of `column` of a table whose number columns are `numbers`.
inline Alignment columnAlignment(const std::vector<bool>& numbers, int column) noexcept {
    const auto at = static_cast<std::size_t>(column);
    return at < numbers.size() && numbers[at] ? Alignment::Right : Alignment::Left;
}

}  // namespace ruleweave
