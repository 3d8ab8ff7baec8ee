// Settings > 文字コード: how the next Open or Import decodes its text.
#include <QAction>

#include "ui/U_ruleweave.h"

namespace ruleweave {

void TF_Main::AutoEncoding1Click() {
    selectInputEncoding(InputEncoding::Auto);
}

void TF_Main::ShiftJis1Click() {
    selectInputEncoding(InputEncoding::ShiftJis);
}

void TF_Main::Utf81Click() {
    selectInputEncoding(InputEncoding::Utf8);
}

void TF_Main::Utf161Click() {
    selectInputEncoding(InputEncoding::Utf16);
}

// The four check marks are themselves the stored choice, which inputEncoding() reads back. Every
// selection therefore sets or clears all four, leaving exactly one checked even when the item
// clicked was checked already.
void TF_Main::selectInputEncoding(InputEncoding encoding) {
    AutoEncoding1->setChecked(encoding == InputEncoding::Auto);
    ShiftJis1->setChecked(encoding == InputEncoding::ShiftJis);
    Utf81->setChecked(encoding == InputEncoding::Utf8);
    Utf161->setChecked(encoding == InputEncoding::Utf16);
}

// Auto is not tested for: it is the answer whenever none of the other three items is checked.
InputEncoding TF_Main::inputEncoding() const {
    if (ShiftJis1->isChecked()) {
        return InputEncoding::ShiftJis;
    }
    if (Utf81->isChecked()) {
        return InputEncoding::Utf8;
    }
    if (Utf161->isChecked()) {
        return InputEncoding::Utf16;
    }
    return InputEncoding::Auto;
}

}  // namespace ruleweave
