// The items for tables pasted into a mail: the width its lines wrap at,
// fitting the table to it, the characters mail breaks (in each conversion,
// or in the tables already in the text area), and the status panels that
// show how the last table measures against them.
#include <QAction>

#include <algorithm>

#include "core/conversion_request.h"
#include "core/mail_fit.h"
#include "core/table_reader.h"
#include "platform/status_bar.h"
#include "ui/U_ruleweave.h"
#include "ui/mail_width_dialog.h"
#include "ui/status_texts.h"

namespace ruleweave {

void TF_Main::MailWidth1Click() {
    MailWidthDialog dialog(this);
    if (const std::optional<int> width = dialog.ask(m_mailWidth)) {
        selectMailWidth(*width);
    }
}

// Takes effect at the next conversion; the table shown stays as it is.
void TF_Main::FitToMail1Click() {
    FitToMail1->setChecked(!FitToMail1->isChecked());
}

// Takes effect at the next conversion, as the item above.
void TF_Main::MailSafe1Click() {
    MailSafe1->setChecked(!MailSafe1->isChecked());
}

// In each table's own line type and rules (a Markdown table as Markdown).
void TF_Main::MailSafeTables1Click() {
    const NumberRule numbers = tableForm().numbers;
    const std::uint64_t kept = redrawTables([numbers](const ReadTable& table) {
        ConversionRequest request;
        request.lineType = table.markdown() ? 1 : table.lineType;
        request.form.markdown = table.markdown();
        request.form.numbers = numbers;
        const bool everyRule = std::find(table.ruleBelow.begin(), table.ruleBelow.end(), false) ==
                               table.ruleBelow.end();
        request.form.rules = everyRule ? TableForm::Rules::All : TableForm::Rules::HeadingOnly;
        request.mailSafe = true;
        return request;
    });
    StatusBar1->setPanelText(3, QStringLiteral("機種依存文字 %1").arg(kept));
}

void TF_Main::selectMailWidth(int width) {
    m_mailWidth = width;
}

void TF_Main::showTableMeasures(const ConversionResult& converted, const TableForm& form) {
    StatusBar1->setPanelText(2,
                             tableWidthPanelText(converted.width, m_mailWidth, form.fitWidth > 0));
    StatusBar1->setPanelText(3, QStringLiteral("機種依存文字 %1").arg(converted.mailUnsafe.count));
}

}  // namespace ruleweave
