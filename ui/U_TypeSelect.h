#pragma once

// Carries fixed names (see "Naming style" in docs/architecture.md):
// TF_TypSelect, F_TypSelect; its components RadioButton1 to RadioButton4,
// Image1 to Image4, Button1, Button3; its handlers FormShow, Image1Click to
// Image4Click, Button1Click, Button3Click.

#include <QDialog>

class QPushButton;
class QRadioButton;

namespace ruleweave {

class Picture;
class TF_Main;

// The line-type dialog: the four line types as radio buttons with a picture
// of each. OK gives the main window the chosen type; Cancel changes nothing.
class TF_TypSelect : public QDialog {
    Q_OBJECT

public:
    // The dialog belongs to `mainWindow` and sets its line type.
    explicit TF_TypSelect(TF_Main* mainWindow);

    // Components, in their designed order.
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QRadioButton* RadioButton3;
    QRadioButton* RadioButton4;
    Picture* Image1;
    Picture* Image2;
    Picture* Image3;
    Picture* Image4;
    QPushButton* Button1;
    QPushButton* Button3;

    void FormShow();
    void Image1Click();
    void Image2Click();
    void Image3Click();
    void Image4Click();
    void Button1Click();
    void Button3Click();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    TF_Main* m_main;
};

// The single instance of the line-type dialog.
extern TF_TypSelect* F_TypSelect;

}  // namespace ruleweave
