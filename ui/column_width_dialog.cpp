/*
 * Builds a dialog around one number box and turns its outcome into an optional width. The
 * constructor ties the box to the OK button and to the full-width reading beside it, so both
 * follow each change of the number. ask() loads a start value, runs the dialog and reads the box
 * back.
 */
#include "ui/column_width_dialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include "platform/modal_run.h"
#include "ui/width_dialog_parts.h"

namespace ruleweave {

ColumnWidthDialog::ColumnWidthDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("列の最大幅"));

    m_width = newWidthBox(this, kLargest, QStringLiteral("制限なし"));
    m_fullWidth = new QLabel(this);
    // Room for the longest reading, that of the odd 255 with its extra half-width part, keeps the
    // row from shifting as the number changes.
    m_fullWidth->setMinimumWidth(
        m_fullWidth->fontMetrics().horizontalAdvance(fullWidthText(kLargest - 1)));

    auto* fields = new QFormLayout;
    auto* label = new QLabel(QStringLiteral("列の最大幅(&M):"), this);
    label->setBuddy(m_width);
    auto* widthRow = new QHBoxLayout;
    widthRow->addWidget(m_width);
    widthRow->addWidget(m_fullWidth);
    fields->addRow(label, widthRow);
    auto* hint = new QLabel(QStringLiteral("半角で数えた幅 (全角 1 文字 = 2)。\n"
                                           "これより広いセルは、空白か幅の位置で折り返します。\n"
                                           "数値は折り返しません。0 で制限なし。"),
                            this);

    m_ok = layOutWidthDialog(*this, fields, hint);
    connect(m_width, &QSpinBox::valueChanged, this, [this](int width) {
        m_ok->setEnabled(width != 1);
        m_fullWidth->setText(fullWidthText(width));
    });
}

QString ColumnWidthDialog::fullWidthText(int width) {
    if (width <= 0) {
        return QString();
    }
    // An odd width has one half-width character left over: 25 gives 12 full-width characters and 1
    // half-width.
    const QString fullWidths = QStringLiteral("半角 (全角 %1 文字").arg(width / 2);
    return width % 2 == 0 ? fullWidths + QStringLiteral(")")
                          : fullWidths + QStringLiteral("と半角 1 文字)");
}

std::optional<int> ColumnWidthDialog::ask(int width) {
    m_width->setValue(width);
    // setValue() signals only a changed value, so the label is also set here for a width the box
    // already holds.
    m_fullWidth->setText(fullWidthText(width));
    m_width->selectAll();
    m_width->setFocus();
    if (ModalRun::exec(*this) != QDialog::Accepted || m_width->value() == 1) {
        return std::nullopt;
    }
    return m_width->value();
}

}  // namespace ruleweave
