/*
 * Measures characters as they turn up and keeps the result per UTF-16 unit until the next setFont.
 * formatsFor passes a line's non-ASCII units to fixFor and joins neighbours with equal fixes into
 * one range. Until setFont has found a monospaced font, formatsFor returns no formats.
 */
#include "cell_advances.h"

#include <QFontMetricsF>

#include <cmath>

#include "platform/table_fonts.h"

namespace ruleweave {

namespace {

// Less than this is not seen, and keeps lines equal to Qt's 1/64 pixel.
constexpr qreal kTolerance = 1.0 / 128;

qreal advanceOf(const QFont& font, char16_t c) {
    return QFontMetricsF(font).horizontalAdvance(QString(QChar(c)));
}

}  // namespace

CellAdvances::CellAdvances() : m_states(0x10000, State::Unmeasured) {}

void CellAdvances::setFont(const QFont& font) {
    m_font = font;
    m_cell = advanceOf(font, u'M');
    m_monospaced = m_cell > 0 && std::abs(advanceOf(font, u'i') - m_cell) < kTolerance;
    // States and fixes hold for one font and are dropped together: a state left at Fixed without
    // its entry would make fixFor return an empty format.
    std::fill(m_states.begin(), m_states.end(), State::Unmeasured);
    m_fixes.clear();
}

const QTextCharFormat* CellAdvances::fixFor(char16_t c) {
    State& state = m_states[c];
    if (state == State::Unmeasured) {
        const int cells = shiftJisCells(c);
        const qreal advance = advanceOf(m_font, c);
        const qreal wanted = cells * m_cell;
        state = State::Even;
        if (cells > 0 && advance > 0 && std::abs(advance - wanted) >= kTolerance) {
            QFont stretched = m_font;
            // Whole percents can miss the width: with 10 wanted and 15 drawn, 67 percent gives
            // about 10.05, and the -0.05 left over becomes letter spacing.
            const int stretch = static_cast<int>(std::lround(100 * wanted / advance));
            stretched.setStretch(stretch);
            QTextCharFormat format;
            format.setFontStretch(stretch);
            const qreal left = wanted - advanceOf(stretched, c);
            if (std::abs(left) >= kTolerance) {
                format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
                format.setFontLetterSpacing(left);
            }
            m_fixes.insert(c, format);
            state = State::Fixed;
        }
    }
    // This points into the hash, which a later insert may rearrange, so the caller copies the
    // format before asking again.
    return state == State::Fixed ? &m_fixes[c] : nullptr;
}

QList<QTextLayout::FormatRange> CellAdvances::formatsFor(const QString& text) {
    QList<QTextLayout::FormatRange> formats;
    if (!m_monospaced) {
        return formats;
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // ASCII is the cell itself.
        if (c < 0x80) {
            continue;
        }
        if (const QTextCharFormat* fix = fixFor(c)) {
            // Neighbours fixed alike are drawn as one run.
            if (!formats.isEmpty() && formats.last().start + formats.last().length == i &&
                formats.last().format == *fix) {
                ++formats.last().length;
            } else {
                formats.append({static_cast<int>(i), 1, *fix});
            }
        }
    }
    return formats;
}

}  // namespace ruleweave
