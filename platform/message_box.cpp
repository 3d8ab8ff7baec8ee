/*
 * Puts a modal question or notice to the user and turns the pressed button into a Result. show()
 * packs its arguments into a Request first; an installed responder answers that and no widget is
 * built. Otherwise it sets up a QMessageBox, holds back the hourglass and runs the box through
 * ModalRun, whose own responder can still answer it. The responder is state shared by the whole
 * process, so it stays in force until it is replaced.
 */
#include "message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "platform/screen_cursor.h"

#include "modal_run.h"

namespace ruleweave {

MessageBox::Responder& MessageBox::responder() {
    static Responder installed;
    return installed;
}

void MessageBox::setResponder(Responder responder) {
    MessageBox::responder() = std::move(responder);
}

MessageBox::Result MessageBox::show(QWidget* parent, const QString& text, Buttons buttons,
                                    Icon icon) {
    const Request request{text, QApplication::applicationName(), buttons, icon};
    if (responder()) {
        return responder()(request);
    }
    QMessageBox box(parent);
    box.setWindowTitle(request.title);
    box.setText(text);
    switch (icon) {
        case Icon::None:
            box.setIcon(QMessageBox::NoIcon);
            break;
        case Icon::Warning:
            box.setIcon(QMessageBox::Warning);
            break;
        case Icon::Error:
            box.setIcon(QMessageBox::Critical);
            break;
    }
    // Must exist before the box runs: its event filter waits for the window behind to be blocked.
    // Its destructor brings the hourglass back when show() returns, after the answer is in.
    const ArrowOverBox arrow(parent);
    switch (buttons) {
        case Buttons::Ok:
            box.setStandardButtons(QMessageBox::Ok);
            box.setDefaultButton(QMessageBox::Ok);
            break;
        case Buttons::OkCancel:
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            // button() gives null for a button not yet added, so setStandardButtons has to come
            // first in each case.
            box.button(QMessageBox::Cancel)->setText(QStringLiteral("キャンセル"));
            box.setDefaultButton(QMessageBox::Ok);
            break;
        case Buttons::YesNo:
            // A question whose yes loses data: no is what Enter and Escape give.
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            box.button(QMessageBox::Yes)->setText(QStringLiteral("はい(&Y)"));
            box.button(QMessageBox::No)->setText(QStringLiteral("いいえ(&N)"));
            box.setDefaultButton(QMessageBox::No);
            box.setEscapeButton(QMessageBox::No);
            break;
        case Buttons::SaveDiscardCancel:
            box.setStandardButtons(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
            box.button(QMessageBox::Save)->setText(QStringLiteral("保存(&S)"));
            box.button(QMessageBox::Discard)->setText(QStringLiteral("保存しない(&N)"));
            box.button(QMessageBox::Cancel)->setText(QStringLiteral("キャンセル"));
            box.setDefaultButton(QMessageBox::Cancel);
            box.setEscapeButton(QMessageBox::Cancel);
            break;
    }
    const int answer = ModalRun::exec(box);
    // Handled apart because the switch below has no Yes or No and would turn both into Cancel.
    // Whatever is not an explicit Yes counts as No.
    if (buttons == Buttons::YesNo) {
        return answer == QMessageBox::Yes ? Result::Yes : Result::No;
    }
    switch (answer) {
        case QMessageBox::Ok:
            return Result::Ok;
        case QMessageBox::Save:
            return Result::Save;
        case QMessageBox::Discard:
            return Result::Discard;
        // A code that matches no button above ends as Cancel, the answer that commits to nothing.
        default:
            return Result::Cancel;
    }
}

void MessageBox::showError(QWidget* parent, const QString& message) {
    show(parent, message, Buttons::Ok, Icon::Error);
}

}  // namespace ruleweave
