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
    if (buttons == Buttons::YesNo) {
        // A question whose yes loses data: no is what Enter and Escape give.
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.button(QMessageBox::Yes)->setText(QStringLiteral("はい(&Y)"));
        box.button(QMessageBox::No)->setText(QStringLiteral("いいえ(&N)"));
        box.setDefaultButton(QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
        const ArrowOverBox arrow(parent);
        return ModalRun::exec(box) == QMessageBox::Yes ? Result::Yes : Result::No;
    }
    if (buttons == Buttons::OkCancel) {
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.button(QMessageBox::Cancel)->setText(QStringLiteral("キャンセル"));
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    box.setDefaultButton(QMessageBox::Ok);
    const ArrowOverBox arrow(parent);
    return ModalRun::exec(box) == QMessageBox::Ok ? Result::Ok : Result::Cancel;
}

void MessageBox::showError(QWidget* parent, const QString& message) {
    show(parent, message, Buttons::Ok, Icon::Error);
}

}  // namespace ruleweave
