/*
 * Builds a modal-style form from a given font and colour, and reads the user's choice back out of
 * its controls. The constructor fills each control from the shown font, then connects their change
 * signals to one slot that redraws the sample. The controls themselves hold the choice: nothing is
 * stored as the user edits, and both the sample and the caller get the result from chosen(), which
 * lays the controls' values over a copy of the font first shown.
 */
#include "font_picker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFormLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/fonts.h"
#include "platform/table_fonts.h"

namespace ruleweave {

namespace {

// The sixteen colours of the classic font dialog.
const struct {
    const char* name;
    // Holds no alpha bits: QColor's constructor from a QRgb ignores them and makes the colour
    // opaque, so 0x800000 becomes red 128 at full opacity.
    QRgb rgb;
} kColors[] = {
    {"黒", 0x000000},   {"栗色", 0x800000}, {"緑", 0x008000},   {"オリーブ", 0x808000},
    {"紺", 0x000080},   {"紫", 0x800080},   {"青緑", 0x008080}, {"灰色", 0x808080},
    {"銀色", 0xC0C0C0}, {"赤", 0xFF0000},   {"黄緑", 0x00FF00}, {"黄", 0xFFFF00},
    {"青", 0x0000FF},   {"赤紫", 0xFF00FF}, {"水色", 0x00FFFF}, {"白", 0xFFFFFF},
};

QIcon swatch(const QColor& color) {
    QPixmap pixmap(16, 12);
    pixmap.fill(color);
    return QIcon(pixmap);
}

// A font sized in pixels reports -1 points; QFontInfo then gives the point size of the font
// actually matched, so the size box starts from a usable number.
int pointSizeOf(const QFont& font) {
    return font.pointSize() > 0 ? font.pointSize() : QFontInfo(font).pointSize();
}

}  // namespace

FontPicker::FontPicker(const DialogFont& shown, QWidget* parent) : QDialog(parent), m_shown(shown) {
    setWindowTitle(QStringLiteral("フォント"));

    m_face = new QComboBox(this);
    m_face->setObjectName(QStringLiteral("face"));
    addFaces(shown.font.family());

    m_size = new QSpinBox(this);
    m_size->setObjectName(QStringLiteral("size"));
    // Set before the value, which the box clamps to its range: a shown size of 1200 would appear,
    // and be returned, as 999.
    m_size->setRange(1, 999);
    m_size->setValue(pointSizeOf(shown.font));

    m_bold = new QCheckBox(QStringLiteral("太字"), this);
    m_bold->setObjectName(QStringLiteral("bold"));
    m_bold->setChecked(shown.font.bold());
    m_italic = new QCheckBox(QStringLiteral("斜体"), this);
    m_italic->setObjectName(QStringLiteral("italic"));
    m_italic->setChecked(shown.font.italic());
    m_underline = new QCheckBox(QStringLiteral("下線"), this);
    m_underline->setObjectName(QStringLiteral("underline"));
    m_underline->setChecked(shown.font.underline());
    m_strikeOut = new QCheckBox(QStringLiteral("取り消し線"), this);
    m_strikeOut->setObjectName(QStringLiteral("strikeOut"));
    m_strikeOut->setChecked(shown.font.strikeOut());

    m_color = new QComboBox(this);
    m_color->setObjectName(QStringLiteral("color"));
    addColors(shown.color);

    m_sample = new QLabel(QStringLiteral("AaBbYyZz あアア亜"), this);
    m_sample->setObjectName(QStringLiteral("sample"));
    m_sample->setMinimumHeight(48);
    m_sample->setFrameShape(QFrame::StyledPanel);

    // Created without a parent: addRow() hands it to the form, and addLayout() below hands the
    // form to the dialog's own layout.
    auto* styles = new QHBoxLayout;
    for (QCheckBox* box : {m_bold, m_italic, m_underline, m_strikeOut}) {
        styles->addWidget(box);
    }
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("フォント名(&F):"), m_face);
    auto* faceHint =
        new QLabel(QStringLiteral("線より上のフォントは、表の罫線と文字がそろいます。"), this);
    faceHint->setObjectName(QStringLiteral("faceHint"));
    form->addRow(QString(), faceHint);
    form->addRow(QStringLiteral("サイズ(&S):"), m_size);
    form->addRow(QStringLiteral("スタイル:"), styles);
    form->addRow(QStringLiteral("色(&C):"), m_color);
    form->addRow(QStringLiteral("サンプル:"), m_sample);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    // Connected only once every control exists and is filled, because showSample() reads them all
    // through chosen() and the member pointers have no initial value. Filling them therefore draws
    // no sample, hence the direct call at the end.
    connect(m_face, &QComboBox::currentIndexChanged, this, &FontPicker::showSample);
    connect(m_size, &QSpinBox::valueChanged, this, &FontPicker::showSample);
    for (QCheckBox* box : {m_bold, m_italic, m_underline, m_strikeOut}) {
        connect(box, &QCheckBox::toggled, this, &FontPicker::showSample);
    }
    connect(m_color, &QComboBox::currentIndexChanged, this, &FontPicker::showSample);
    showSample();
}

// The faces that line tables up first: our monospaced Japanese name, which
// stands for the best of them, and the installed families that draw their
// characters at their Shift_JIS widths; then, after a line, our proportional
// name and the other families. The shown face is selected exactly as it was
// spelt, listed first where nothing else has it.
void FontPicker::addFaces(const QString& shownFace) {
    QStringList tableFirst{kGothicFace};
    for (const QString& family : tableFaces()) {
        if (!tableFirst.contains(family)) {
            tableFirst.append(family);
        }
    }
    QStringList others{kProportionalGothicFace};
    for (const QString& family : QFontDatabase::families()) {
        // The tests keep a family from being listed twice, on either side of the line.
        if (!tableFirst.contains(family) && !others.contains(family) &&
            !QFontDatabase::isPrivateFamily(family)) {
            others.append(family);
        }
    }
    if (!tableFirst.contains(shownFace) && !others.contains(shownFace)) {
        tableFirst.prepend(shownFace);
    }
    m_face->addItems(tableFirst);
    // The line takes an index of its own: after three faces it is item 3 and the other families
    // start at 4. The selection below therefore goes by text, not by a position in either list.
    m_face->insertSeparator(m_face->count());
    m_face->addItems(others);
    // Always finds an item, since a face missing from both lists was added above.
    m_face->setCurrentIndex(m_face->findText(shownFace, Qt::MatchExactly));
}

// A colour that is none of the sixteen stays offered as it is.
void FontPicker::addColors(const QColor& shownColor) {
    for (const auto& color : kColors) {
        m_color->addItem(swatch(QColor(color.rgb)), QString::fromUtf8(color.name),
                         QColor(color.rgb));
    }
    // Compares whole QColor values, alpha included, so a half-transparent red is not taken for the
    // listed red. A colour found nowhere becomes item 16, after items 0 to 15.
    int shown = m_color->findData(shownColor);
    if (shown < 0) {
        m_color->addItem(swatch(shownColor), QStringLiteral("カスタム"), shownColor);
        shown = m_color->count() - 1;
    }
    m_color->setCurrentIndex(shown);
}

// Starts from the shown font so that attributes with no control here carry over.
DialogFont FontPicker::chosen() const {
    DialogFont result = m_shown;
    QFont& font = result.font;
    font.setFamily(m_face->currentText());
    font.setPointSize(m_size->value());
    font.setBold(m_bold->isChecked());
    font.setItalic(m_italic->isChecked());
    font.setUnderline(m_underline->isChecked());
    font.setStrikeOut(m_strikeOut->isChecked());
    result.color = m_color->currentData().value<QColor>();
    return result;
}

// Goes through chosen(), so the sample shows what the caller would receive. The label draws its
// text in the palette's WindowText colour, which is why only that role changes.
void FontPicker::showSample() {
    const DialogFont sample = chosen();
    m_sample->setFont(sample.font);
    QPalette palette = m_sample->palette();
    palette.setColor(QPalette::WindowText, sample.color);
    m_sample->setPalette(palette);
}

}  // namespace ruleweave
