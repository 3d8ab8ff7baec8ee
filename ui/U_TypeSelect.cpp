/*
 * Lets the user pick one of four line types and stores the choice in the main window. Each show
 * checks the radio button for the main window's Conversion.LineType; clicks on the radio buttons
 * or pictures then change only the radio buttons. OK writes the checked number back and updates
 * the status bar, while cancelling or closing writes nothing. The radio buttons thus hold the
 * pending choice, and an abandoned one is replaced at the next show.
 */
#include "U_TypeSelect.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>

#include "platform/fonts.h"
#include "platform/status_bar.h"
#include "ui/U_ruleweave.h"
#include "ui/line_type_pictures.h"
#include "ui/picture.h"
#include "ui/status_texts.h"

namespace ruleweave {

// The constructor does not set this pointer; it stays null until whoever creates the dialog
// assigns it.
TF_TypSelect* F_TypSelect = nullptr;

namespace {

// All four radio buttons get the same parent, which makes them exclusive: checking one unchecks
// the others. The parent also owns and deletes them.
QRadioButton* addRadioButton(QWidget* form, const QString& caption, int left) {
    auto* button = new QRadioButton(caption, form);
    button->setGeometry(left, 17, 79, 17);
    return button;
}

Picture* addPicture(QWidget* form, int lineType, int left, const QSize& size) {
    auto* picture = new Picture(drawLineTypePicture(lineType, size), form);
    picture->move(left, 37);
    return picture;
}

QPushButton* addButton(QWidget* form, const QString& caption, int left) {
    auto* button = new QPushButton(caption, form);
    button->setGeometry(left, 114, 75, 25);
    return button;
}

}  // namespace

// A fixed-size dialog with a close box only, placed where it was designed.
TF_TypSelect::TF_TypSelect(TF_Main* mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint |
                              Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowCloseButtonHint),
      m_main(mainWindow) {
    setWindowTitle(QStringLiteral("ruleweave　罫線タイプの選択"));
    setFont(designedFont(kProportionalGothicFace));
    setFixedSize(339, 152);
    // An explicit position also keeps QDialog from placing the window over its parent.
    move(192, 131);

    RadioButton1 = addRadioButton(this, QStringLiteral("タイプ１"), 13);
    RadioButton2 = addRadioButton(this, QStringLiteral("タイプ２"), 97);
    RadioButton3 = addRadioButton(this, QStringLiteral("タイプ３"), 181);
    RadioButton4 = addRadioButton(this, QStringLiteral("タイプ４"), 265);
    RadioButton1->setChecked(true);
    Image1 = addPicture(this, 1, 13, QSize(54, 54));
    Image2 = addPicture(this, 2, 97, QSize(54, 54));
    Image3 = addPicture(this, 3, 181, QSize(54, 54));
    Image4 = addPicture(this, 4, 265, QSize(55, 57));
    Button1 = addButton(this, QStringLiteral("OK"), 140);
    Button3 = addButton(this, QStringLiteral("キャンセル"), 245);

    // Each call links one pair, so the calls must follow the chain from first to last.
    setTabOrder(RadioButton1, RadioButton2);
    setTabOrder(RadioButton2, RadioButton3);
    setTabOrder(RadioButton3, RadioButton4);
    setTabOrder(RadioButton4, Button1);
    setTabOrder(Button1, Button3);

    connect(Image1, &Picture::clicked, this, &TF_TypSelect::Image1Click);
    connect(Image2, &Picture::clicked, this, &TF_TypSelect::Image2Click);
    connect(Image3, &Picture::clicked, this, &TF_TypSelect::Image3Click);
    connect(Image4, &Picture::clicked, this, &TF_TypSelect::Image4Click);
    connect(Button1, &QPushButton::clicked, this, &TF_TypSelect::Button1Click);
    connect(Button3, &QPushButton::clicked, this, &TF_TypSelect::Button3Click);
}

void TF_TypSelect::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

// The dialog has neither a default nor a cancel button: Enter works only on
// the button that has the focus, and Escape does nothing.
void TF_TypSelect::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Enter:
        case Qt::Key_Return:
        case Qt::Key_Escape:
            // A focused push button handles Enter itself, so the key arrives here from other
            // widgets such as a radio button. Accepting it keeps QDialog from closing on Escape.
            event->accept();
            break;
        default:
            QDialog::keyPressEvent(event);
            break;
    }
}

// A line type outside 1 to 4 shows as type 1.
void TF_TypSelect::FormShow() {
    // Only the display falls back: a stored 7 checks type 1 but remains 7 until OK stores 1.
    switch (m_main->Conversion.LineType) {
        case 2:
            RadioButton2->setChecked(true);
            break;
        case 3:
            RadioButton3->setChecked(true);
            break;
        case 4:
            RadioButton4->setChecked(true);
            break;
        default:
            RadioButton1->setChecked(true);
            break;
    }
    // With the focus on OK, Enter confirms the shown type at once.
    Button1->setFocus();
}

void TF_TypSelect::Image1Click() {
    RadioButton1->setChecked(true);
}

void TF_TypSelect::Image2Click() {
    RadioButton2->setChecked(true);
}

void TF_TypSelect::Image3Click() {
    RadioButton3->setChecked(true);
}

void TF_TypSelect::Image4Click() {
    RadioButton4->setChecked(true);
}

void TF_TypSelect::Button1Click() {
    // Also the result if no button is checked, matching the fallback in FormShow.
    int lineType = 1;
    if (RadioButton1->isChecked()) {
        lineType = 1;
    } else if (RadioButton2->isChecked()) {
        lineType = 2;
    } else if (RadioButton3->isChecked()) {
        lineType = 3;
    } else if (RadioButton4->isChecked()) {
        lineType = 4;
    }
    m_main->Conversion.LineType = lineType;
    // Setting and panel text change together, so the status bar shows the type in use.
    m_main->StatusBar1->setPanelText(1, lineTypePanelText(lineType));
    // QDialog counts closing as rejection, so its result code does not tell OK from cancel;
    // callers have to read LineType.
    close();
}

void TF_TypSelect::Button3Click() {
    close();
}

}  // namespace ruleweave
