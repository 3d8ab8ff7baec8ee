#pragma once

#include <QFont>
#include <QHash>
#include <QList>
#include <QTextCharFormat>
#include <QTextLayout>

#include <vector>

namespace ruleweave {

// What draws every character of a monospaced font at the width its
// Shift_JIS bytes give it, one half-width cell a byte, so that every line of
// a table is equally wide: a character the font draws wider or narrower
// (IPAGothic's ¥ full-width, Noto's − half-width) is stretched to its cells,
// and what rounding leaves is made up in spacing. Only how the text is drawn
// changes, never the text. A proportional font is drawn as it is.
class CellAdvances {
public:
    CellAdvances();

    // The font the text is drawn in.
    void setFont(const QFont& font);

    // The formats that bring the characters of one line of `text` to their
    // cells; none where the font draws them so already.
    QList<QTextLayout::FormatRange> formatsFor(const QString& text);

private:
    // The format that brings `c` to its cells, or null where it has them.
    const QTextCharFormat* fixFor(char16_t c);

    QFont m_font;
    qreal m_cell = 0;
    bool m_monospaced = false;
    // For each character of the Basic Multilingual Plane: not yet measured,
    // drawn at its width, or fixed by its entry in m_fixes.
    enum class State : unsigned char { Unmeasured, Even, Fixed };
    std::vector<State> m_states;
    QHash<char16_t, QTextCharFormat> m_fixes;
};

}  // namespace ruleweave
