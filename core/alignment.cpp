/*
 * Gathers two flags per column as cells are noted in any order, and derives the number columns
 * from them on request.
 */
#include "alignment.h"

namespace ruleweave {

void NumberColumns::note(std::size_t column, std::string_view text) {
    // Both vectors grow together, so this one check covers both.
    if (column >= m_numbers.size()) {
        m_numbers.resize(column + 1);
        m_texts.resize(column + 1);
    }
    if (!isNumberText(text, m_rule, m_code)) {
        m_texts[column] = true;
    } else if (!text.empty()) {
        m_numbers[column] = true;
    }
}

std::vector<bool> NumberColumns::columns() const {
    std::vector<bool> numbers(m_numbers.size());
    for (std::size_t column = 0; column < numbers.size(); ++column) {
        // One text outweighs any count of numbers: "12" then "abc" gives false.
        numbers[column] = m_numbers[column] && !m_texts[column];
    }
    return numbers;
}

}  // namespace ruleweave
