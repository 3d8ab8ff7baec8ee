// The Settings menu's font item.
#include <QPalette>

#include "platform/memo.h"
#include "ui/U_ruleweave.h"

namespace ruleweave {

void TF_Main::F1Click() {
    // Face, size and style come from the text area; the dialog keeps the
    // colour (and character set) chosen last.
    const QFont memoFont = Memo1->font();
    if (!FontDialog1.Font.color.isValid()) {
        FontDialog1.Font.color = palette().color(QPalette::WindowText);
    }
    QFont& shown = FontDialog1.Font.font;
    shown.setFamily(memoFont.family());
    shown.setPointSizeF(memoFont.pointSizeF());
    shown.setBold(memoFont.bold());
    shown.setItalic(memoFont.italic());
    shown.setUnderline(memoFont.underline());
    shown.setStrikeOut(memoFont.strikeOut());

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
