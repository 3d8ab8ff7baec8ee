#include "ui/mail_width_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/modal_run.h"

namespace ruleweave {

MailWidthDialog::MailWidthDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("メールの折り返し幅"));

    m_width = new QSpinBox(this);
    m_width->setRange(0, kLargest);
    // Shown in place of 0.
    m_width->setSpecialValueText(QStringLiteral("確かめない"));

    auto* fields = new QFormLayout;
    auto* label = new QLabel(QStringLiteral("折り返し幅(&W):"), this);
    label->setBuddy(m_width);
    fields->addRow(label, m_width);
    auto* hint = new QLabel(
        QStringLiteral("半角で数えた幅 (全角 1 文字 = 2)。多くのメールは 76 で折り返します。\n"
                       "表がこれより広いと、ステータスバーがそう知らせます。0 で確かめない。"),
        this);

    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    m_ok->setDefault(true);
    buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(hint);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

std::optional<int> MailWidthDialog::ask(int width) {
    m_width->setValue(width);
    m_width->selectAll();
    m_width->setFocus();
    if (ModalRun::exec(*this) != QDialog::Accepted) {
        return std::nullopt;
    }
    return m_width->value();
}

}  // namespace ruleweave
