#pragma once

#include <QDialog>

#include "platform/dialog_font.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;

namespace ruleweave {

// The font dialog's window: face, size, the four styles and the colour.
// It lists the face it was opened on even where Qt knows it only through a
// substitution ("ＭＳ ゴシック"), so OK without a change keeps every name.
class FontPicker : public QDialog {
    Q_OBJECT

public:
    FontPicker(const DialogFont& shown, QWidget* parent = nullptr);

    // The shown font with the user's face, size, styles and colour.
    DialogFont chosen() const;

private:
    void addFaces(const QString& shownFace);
    void addColors(const QColor& shownColor);
    void showSample();

    DialogFont m_shown;
    QComboBox* m_face;
    QSpinBox* m_size;
    QCheckBox* m_bold;
    QCheckBox* m_italic;
    QCheckBox* m_underline;
    QCheckBox* m_strikeOut;
    QComboBox* m_color;
    QLabel* m_sample;
};

}  // namespace ruleweave
