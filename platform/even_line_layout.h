#pragma once

#include <QPlainTextDocumentLayout>

#include "platform/cell_advances.h"

namespace ruleweave {

// Lays a plain-text document's lines a fixed distance apart, in place of
// the font's ascent + descent. The text area sets it to the font's em:
// box-drawing characters fill the em, so rows of them join into unbroken
// ruled lines, as they do in an edit control whose font is one em high.
// Each character is drawn as wide as its Shift_JIS bytes (CellAdvances).
class EvenLineLayout : public QPlainTextDocumentLayout {
    Q_OBJECT

public:
    explicit EvenLineLayout(QTextDocument* document);

    // The distance from one line's top to the next; 0 keeps Qt's own.
    void setLinePitch(qreal pitch);
    qreal linePitch() const { return m_pitch; }

    // The document's font, whose characters are drawn at their cells; lays
    // the whole document out again.
    void setCellFont(const QFont& font);

    QRectF blockBoundingRect(const QTextBlock& block) const override;

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    // Gives the blocks from `from` to `from + length` the formats that draw
    // their characters at their cells, before they are laid out.
    void fitCells(int from, int length);

    qreal m_pitch = 0;
    CellAdvances m_cells;
};

}  // namespace ruleweave
