/*
 * Wraps one spin box in a modal form and hands back its number only on acceptance, so a caller can
 * tell Cancel from a chosen 0.
 */
#include "ui/mail_width_dialog.h"

#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include "platform/modal_run.h"
#include "ui/width_dialog_parts.h"

namespace ruleweave {

MailWidthDialog::MailWidthDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("メールの折り返し幅"));

    m_width = newWidthBox(this, kLargest, QStringLiteral("確かめない"));

    auto* fields = new QFormLayout;
    auto* label = new QLabel(QStringLiteral("折り返し幅(&W):"), this);
    // The buddy makes Alt+W, from the "&W" in the label, move the focus to the box.
    label->setBuddy(m_width);
    fields->addRow(label, m_width);
    auto* hint = new QLabel(
        QStringLiteral("半角で数えた幅 (全角 1 文字 = 2)。多くのメールは 76 で折り返します。\n"
                       "表がこれより広いと、ステータスバーがそう知らせます。0 で確かめない。"),
        this);

    m_ok = layOutWidthDialog(*this, fields, hint);
}

std::optional<int> MailWidthDialog::ask(int width) {
    m_width->setValue(width);
    // With the old number selected and focused, the first digit typed replaces it.
    m_width->selectAll();
    m_width->setFocus();
    if (ModalRun::exec(*this) != QDialog::Accepted) {
        return std::nullopt;
    }
    return m_width->value();
}

}  // namespace ruleweave
