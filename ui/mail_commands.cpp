// The Settings menu's items for tables pasted into a mail: the width its
// lines wrap at, and fitting the table to it; the status panels that show
// how the last table measures against it.
#include <QAction>

#include "core/conversion_request.h"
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

void TF_Main::selectMailWidth(int width) {
    m_mailWidth = width;
}

void TF_Main::showTableMeasures(const ConversionResult& converted, const TableForm& form) {
    StatusBar1->setPanelText(2,
                             tableWidthPanelText(converted.width, m_mailWidth, form.fitWidth > 0));
}

}  // namespace ruleweave
