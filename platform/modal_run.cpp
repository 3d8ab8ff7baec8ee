/*
 * Hands a dialog to the single process-wide responder when one is set, otherwise to the dialog's
 * own event loop.
 */
#include "modal_run.h"

#include <QDialog>

namespace ruleweave {

ModalRun::Responder& ModalRun::responder() {
    static Responder installed;
    return installed;
}

int ModalRun::exec(QDialog& dialog) {
    if (responder()) {
        return responder()(dialog);
    }
    return dialog.exec();
}

void ModalRun::setResponder(Responder responder) {
    ModalRun::responder() = std::move(responder);
}

}  // namespace ruleweave
