#pragma once

#include <QString>

class QDialog;
class QFormLayout;
class QLabel;
class QPushButton;
class QSpinBox;
class QWidget;

namespace ruleweave {

// What the dialogs that ask for one width share.

// A box for a width from 0 to `largest`, showing `zeroText` in place of 0.
QSpinBox* newWidthBox(QWidget* parent, int largest, const QString& zeroText);

// Lays out `dialog`: its fields, the hint below them, then OK (the default,
// returned) and Cancel; its size fixed to fit them.
QPushButton* layOutWidthDialog(QDialog& dialog, QFormLayout* fields, QLabel* hint);

}  // namespace ruleweave
