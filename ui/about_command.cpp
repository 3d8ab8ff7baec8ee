// The Help menu's バージョン情報 item.
#include "platform/message_box.h"
#include "ui/U_ruleweave.h"

namespace ruleweave {

// Fills one message with the program's version, its licence and the Qt version found at run time;
// where the licence text is empty, a sentence saying that this build names none replaces it.
void TF_Main::About1Click() {
    const QString licence = QStringLiteral(RULEWEAVE_LICENSE);
    MessageBox::show(
        this,
        QStringLiteral("ruleweave %1\n"
                       "CSV や Tab 区切りのテキストを、罫線で囲んだ表にします。\n\n"
                       "ライセンス: %2\n"
                       "Qt %3 (LGPL v3) を使っています。")
            .arg(QStringLiteral(RULEWEAVE_VERSION),
                 licence.isEmpty() ? QStringLiteral("このビルドでは指定されていません") : licence,
                 QString::fromLatin1(qVersion())));
}

}  // namespace ruleweave
