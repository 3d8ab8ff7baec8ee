#pragma once

#include <QDialog>

#include <optional>

class QPushButton;
class QSpinBox;

namespace ruleweave {

// Asks for the width a mail's lines wrap at, in half-width characters (a
// full-width character counts 2), or 0 for no check.
class MailWidthDialog : public QDialog {
    Q_OBJECT

public:
    explicit MailWidthDialog(QWidget* parent);

    // Shows the dialog modally with `width`; the width chosen with OK, or
    // nothing on Cancel.
    std::optional<int> ask(int width);

    QSpinBox* widthBox() const { return m_width; }
    QPushButton* okButton() const { return m_ok; }

    // Wider than any mail; the settings file's values past it read as the usual width.
    static constexpr int kLargest = 999;

private:
    QSpinBox* m_width;
    QPushButton* m_ok;
};

}  // namespace ruleweave
