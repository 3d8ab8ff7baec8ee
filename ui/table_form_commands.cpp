// The Settings menu's items for the table's form: the rules between the
// records, the widest a column may be, and which cells are numbers.
#include <QAction>

#include "ui/U_ruleweave.h"
#include "ui/column_width_dialog.h"

namespace ruleweave {

// Takes effect at the next conversion; the table shown stays as it is.
void TF_Main::HeaderRuleOnly1Click() {
    HeaderRuleOnly1->setChecked(!HeaderRuleOnly1->isChecked());
}

void TF_Main::MaxColumnWidth1Click() {
    ColumnWidthDialog dialog(this);
    if (const std::optional<int> width = dialog.ask(m_maxColumnWidth)) {
        selectMaxColumnWidth(*width);
    }
}

// Takes effect at the next conversion, as the items above.
void TF_Main::JapaneseNumbers1Click() {
    JapaneseNumbers1->setChecked(!JapaneseNumbers1->isChecked());
}

void TF_Main::selectMaxColumnWidth(int width) {
    m_maxColumnWidth = width;
}

TableForm TF_Main::tableForm() const {
    TableForm form;
    form.rules =
        HeaderRuleOnly1->isChecked() ? TableForm::Rules::HeadingOnly : TableForm::Rules::All;
    form.maxColumnWidth = m_maxColumnWidth;
    form.numbers = JapaneseNumbers1->isChecked() ? NumberRule::Japanese : NumberRule::Plain;
    form.fitWidth = FitToMail1->isChecked() ? m_mailWidth : 0;
    return form;
}

}  // namespace ruleweave
