/*
 * Builds what width dialogs share: a number box whose lowest value reads as words, and a column of
 * fields, hint and buttons that accept or reject the dialog.
 */
#include "ui/width_dialog_parts.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace ruleweave {

QSpinBox* newWidthBox(QWidget* parent, int largest, const QString& zeroText) {
    auto* width = new QSpinBox(parent);
    width->setRange(0, largest);
    // Qt shows this text at the box's minimum, so it stands for 0 only while the range starts
    // there.
    width->setSpecialValueText(zeroText);
    return width;
}

QPushButton* layOutWidthDialog(QDialog& dialog, QFormLayout* fields, QLabel* hint) {
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(fields);
    layout->addWidget(hint);
    layout->addWidget(buttons);
    // Keeps the dialog at its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    return ok;
}

}  // namespace ruleweave
