// Closing the window and ending the program: hand edits are not lost without a question.
#include <QCloseEvent>
#include <QCoreApplication>

#include "platform/memo.h"
#include "platform/message_box.h"
#include "ui/U_ruleweave.h"

namespace ruleweave {

bool TF_Main::mayClose() {
    // A text only conversions wrote can be made again; an empty one holds nothing.
    if (m_endingWithoutQuestion || !Memo1->holdsHandEdits() || !Memo1->holdsText()) {
        return true;
    }
    switch (MessageBox::show(this, QStringLiteral("変更を保存しますか?"),
                             MessageBox::Buttons::SaveDiscardCancel, MessageBox::Icon::Warning)) {
        case MessageBox::Result::Save:
            N3Click();
            // A save cancelled or failed leaves the edits unsaved.
            return !Memo1->holdsHandEdits();
        case MessageBox::Result::Discard:
            return true;
        default:
            return false;
    }
}

void TF_Main::closeEvent(QCloseEvent* event) {
    if (mayClose()) {
        event->accept();
    } else {
        event->ignore();
    }
}

void TF_Main::endWithoutQuestion() {
    m_endingWithoutQuestion = true;
    // Every event loop ends, modal boxes and a stream's reading included;
    // destroying the windows then writes the settings.
    QCoreApplication::exit(0);
}

}  // namespace ruleweave
