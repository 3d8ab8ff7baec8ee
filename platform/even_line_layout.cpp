#include "even_line_layout.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace ruleweave {

EvenLineLayout::EvenLineLayout(QTextDocument* document) : QPlainTextDocumentLayout(document) {}

void EvenLineLayout::setLinePitch(qreal pitch) {
    if (pitch == m_pitch) {
        return;
    }
    m_pitch = pitch;
    requestUpdate();
}

void EvenLineLayout::setCellFont(const QFont& font) {
    m_cells.setFont(font);
    // Passes through documentChanged, as an edit does, so the blocks are
    // fitted before they are laid out again.
    document()->markContentsDirty(0, document()->characterCount());
}

// Before Qt lays out the changed blocks, so that no block is laid out twice.
void EvenLineLayout::documentChanged(int from, int charsRemoved, int charsAdded) {
    fitCells(from, charsAdded);
    QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
}

void EvenLineLayout::fitCells(int from, int length) {
    const QTextDocument* text = document();
    for (QTextBlock block = text->findBlock(from);
         block.isValid() && block.position() <= from + length; block = block.next()) {
        QTextLayout* const layout = block.layout();
        QList<QTextLayout::FormatRange> formats = m_cells.formatsFor(block.text());
        if (!formats.isEmpty() || !layout->formats().isEmpty()) {
            layout->setFormats(formats);
        }
    }
}

// Every caller places blocks and lines through this rect (painting, the
// caret, hit tests, scrolling), so the lines Qt laid out are moved here,
// before anything reads them.
QRectF EvenLineLayout::blockBoundingRect(const QTextBlock& block) const {
    QRectF rect = QPlainTextDocumentLayout::blockBoundingRect(block);
    QTextLayout* const layout = block.isValid() ? block.layout() : nullptr;
    if (m_pitch <= 0 || layout == nullptr || !block.isVisible() || layout->lineCount() == 0) {
        return rect;
    }
    const qreal top = layout->lineAt(0).y();
    for (int i = 1; i < layout->lineCount(); ++i) {
        QTextLine line = layout->lineAt(i);
        const qreal y = top + i * m_pitch;
        if (line.y() != y) {
            line.setPosition(QPointF(line.x(), y));
        }
    }
    const qreal margin = block.next().isValid() ? 0 : document()->documentMargin();
    rect.setHeight(top + layout->lineCount() * m_pitch + margin);
    return rect;
}

}  // namespace ruleweave
