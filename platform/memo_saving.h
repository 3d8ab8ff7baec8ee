#pragma once

#include <QString>

#include <functional>

#include "platform/file_replacing.h"

class QTextDocument;

namespace ruleweave {

// The text of a text area as saving writes it, a block at a time: code page
// 932, CR LF between lines (a soft line break in a block is one too), no
// byte-order mark; the same bytes as the whole plain text converted at once,
// with no copy of the whole text made. The pending events are handled as it
// goes, so the window keeps answering: the text must not change meanwhile.
class MemoSaving {
public:
    // Asked once, at the first character code page 932 cannot hold (line
    // counted from 1, and the character): true writes it as '?', false stops.
    using LossQuestion = std::function<bool(long line, const QString& character)>;

    MemoSaving(const QTextDocument& document, LossQuestion askLoss);

    // Writes the whole text; false where a write failed or the question was declined.
    bool operator()(ContentSink& sink) const;

private:
    const QTextDocument& m_document;
    LossQuestion m_askLoss;
};

}  // namespace ruleweave
