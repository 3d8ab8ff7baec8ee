#pragma once

class QWidget;

namespace ruleweave {

// At a start, after a program was killed while it wrote a file in place:
// says, in one message box for each, where the file's old content was kept.
// The temporary names such a program left are removed without a word.
void reportUnfinishedWrites(QWidget* parent);

}  // namespace ruleweave
