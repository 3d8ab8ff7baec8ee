#pragma once

#include <QPlainTextDocumentLayout>

namespace ruleweave {

// Lays a plain-text document's lines a fixed distance apart, in place of
// the font's ascent + descent. The text area sets it to the font's em:
// box-drawing characters fill the em, so rows of them join into unbroken
// ruled lines, as they do in an edit control whose font is one em high.
class EvenLineLayout : public QPlainTextDocumentLayout {
    Q_OBJECT

public:
    explicit EvenLineLayout(QTextDocument* document);

    // The distance from one line's top to the next; 0 keeps Qt's own.
    void setLinePitch(qreal pitch);
    qreal linePitch() const { return m_pitch; }

    QRectF blockBoundingRect(const QTextBlock& block) const override;

private:
    qreal m_pitch = 0;
};

}  // namespace ruleweave
