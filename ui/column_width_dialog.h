#pragma once

#include <QDialog>

#include <optional>

class QLabel;
class QPushButton;
class QSpinBox;

namespace ruleweave {

// Asks for the widest a column may be before its cells wrap: a number of
// half-width characters (bytes; a full-width character counts 2) from 2 to
// 256, or 0 for no limit, shown in full-width characters beside it. 1 is not
// taken: no character fits.
class ColumnWidthDialog : public QDialog {
    Q_OBJECT

public:
    explicit ColumnWidthDialog(QWidget* parent);

    // Shows the dialog modally with `width`; the width chosen with OK, or
    // nothing on Cancel.
    std::optional<int> ask(int width);

    QSpinBox* widthBox() const { return m_width; }
    QPushButton* okButton() const { return m_ok; }
    QLabel* fullWidthLabel() const { return m_fullWidth; }

    // "半角 (全角 12 文字)" beside 24; nothing beside 0.
    static QString fullWidthText(int width);

    // The widest a column of the desktop layout can be.
    static constexpr int kLargest = 256;

private:
    QSpinBox* m_width;
    QLabel* m_fullWidth;
    QPushButton* m_ok;
};

}  // namespace ruleweave
