// The Settings menu's word-wrap item.
#include <QAction>

#include "platform/memo.h"
#include "ui/U_ruleweave.h"

namespace ruleweave {

// Unchecked, a table wider than the text area stays whole and scrolls sideways.
void TF_Main::WordWrap1Click() {
    selectWordWrap(!WordWrap1->isChecked());
}

void TF_Main::selectWordWrap(bool on) {
    WordWrap1->setChecked(on);
    Memo1->setWordWrap(on);
}

}  // namespace ruleweave
