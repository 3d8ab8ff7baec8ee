#pragma once

#include <QDialog>

#include <optional>

class QPushButton;
class QSpinBox;

namespace ruleweave {

// Asks for the widest a column may be before its cells wrap: a number of
// bytes from 2 to 256, or 0 for no limit. 1 is not taken: no character fits.
class ColumnWidthDialog : public QDialog {
    Q_OBJECT

public:
    explicit ColumnWidthDialog(QWidget* parent);

    // Shows the dialog modally with `width`; the width chosen with OK, or
    // nothing on Cancel.
    std::optional<int> ask(int width);

    QSpinBox* widthBox() const { return m_width; }
    QPushButton* okButton() const { return m_ok; }

    // The widest a column of the desktop layout can be.
    static constexpr int kLargest = 256;

private:
    QSpinBox* m_width;
    QPushButton* m_ok;
};

}  // namespace ruleweave
