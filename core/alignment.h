#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "number_rule.h"
#include "text_code.h"

// Where a cell's text stands in its column, for every writer: the ruled
// table aligns each line of a cell on its own, a Markdown table a column as
// a whole. Which texts are numbers the table's NumberRule says.
namespace ruleweave {

enum class Alignment { Left, Right };

// A number stands right, any other text left, and so does every part of a
// line wrapped to fit its column. `line` is held in `code`.
inline Alignment alignmentOf(std::string_view line, NumberRule rule, TextCode code,
                             bool wrapped = false) noexcept {
    return !wrapped && isNumberText(line, rule, code) ? Alignment::Right : Alignment::Left;
}

// The columns whose cells after the heading are all numbers, one of them at
// least not empty: such a column stands right as a whole.
class NumberColumns {
public:
    NumberColumns(NumberRule rule, TextCode code) : m_rule(rule), m_code(code) {}

    // A cell of a record after the first: an empty cell is neither a number
    // nor text, a cell of several lines is text.
    void note(std::size_t column, std::string_view text);

    // One flag for each column noted.
    std::vector<bool> columns() const;

private:
    NumberRule m_rule;
    TextCode m_code;
    std::vector<bool> m_numbers;
    std::vector<bool> m_texts;
};

// The alignment of `column` of a table whose number columns are `numbers`.
inline Alignment columnAlignment(const std::vector<bool>& numbers, int column) noexcept {
    const auto at = static_cast<std::size_t>(column);
    return at < numbers.size() && numbers[at] ? Alignment::Right : Alignment::Left;
}

}  // namespace ruleweave
