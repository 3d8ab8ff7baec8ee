// The Settings menu's font item.
#include <QPalette>

#include "platform/memo.h"
#include "ui/U_ruleweave.h"

namespace ruleweave {

void TF_Main::F1Click() {
    // Face, size and style come from the text area; the dialog keeps the
    // colour chosen last. (A Qt font has no character set to keep.) The
    // whole font is taken, so OK without a change gives the text area its
    // own font back, monospaced hint included.
    if (!FontDialog1.Font.color.isValid()) {
        FontDialog1.Font.color = palette().color(QPalette::WindowText);
    }
    FontDialog1.Font.font = Memo1->font();

    if (!FontDialog1.Execute()) {
        return;
    }
    Memo1->setFont(FontDialog1.Font.font);
    QPalette palette = Memo1->palette();
    palette.setColor(QPalette::Text, FontDialog1.Font.color);
    Memo1->setPalette(palette);
    // The chosen font has only the four styles.
    m_fontStyleSpareBits = 0;
}

}  // namespace ruleweave
