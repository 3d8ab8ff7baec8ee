// The Edit menu and the input-format items of the Settings menu.
#include <QAction>
#include <QTextCursor>

#include "platform/memo.h"
#include "platform/status_bar.h"
#include "ui/U_ruleweave.h"

namespace ruleweave {

namespace {
const QString kPlainCaption = QStringLiteral("ruleweave");
}

void TF_Main::Undo1Click() {
    Memo1->undo();
}

void TF_Main::Redo1Click() {
    Memo1->redo();
}

void TF_Main::N10Click() {
    Memo1->setFocus();
    Memo1->selectAll();
}

void TF_Main::N8Click() {
    Memo1->copy();
}

void TF_Main::N9Click() {
    Memo1->cut();
    UpdateEditMenu();
    if (!Memo1->holdsText()) {
        setWindowTitle(kPlainCaption);
    }
}

void TF_Main::N11Click() {
    QTextCursor cursor = Memo1->textCursor();
    cursor.removeSelectedText();
    Memo1->setTextCursor(cursor);
    UpdateEditMenu();
    if (!Memo1->holdsText()) {
        setWindowTitle(kPlainCaption);
    }
}

void TF_Main::N14Click() {
    Memo1->paste();
    UpdateEditMenu();
}

void TF_Main::UpdateEditMenu() {
    const bool holdsText = Memo1->holdsText();
    N9->setEnabled(holdsText);
    N8->setEnabled(holdsText);
    N14->setEnabled(true);
    N10->setEnabled(holdsText);
    N11->setEnabled(holdsText);
    N3->setEnabled(holdsText);
}

// Exactly one of the two format items carries the check mark; panel 0 names it.
void TF_Main::selectInputFormat(bool csv) {
    CSV1->setChecked(csv);
    Tab1->setChecked(!csv);
    showInputFormat(inputFormat());
}

// Panel 0 tells quoted CSV from plain.
void TF_Main::showInputFormat(InputFormat format) {
    const QString csvText =
        format.quotedMarked ? QStringLiteral("CSV引用符") : QStringLiteral("CSV");
    StatusBar1->setPanelText(0, format.csvMarked ? csvText : QStringLiteral("TAB"));
}

InputFormat TF_Main::inputFormat() const {
    return {CSV1->isChecked(), Tab1->isChecked(), Quoted1->isChecked()};
}

// Radio items: each chooses its own format.
void TF_Main::CSV1Click() {
    selectInputFormat(true);
}

// The format is recognised from the text, or not, at the next conversion.
void TF_Main::AutoFormat1Click() {
    AutoFormat1->setChecked(!AutoFormat1->isChecked());
}

void TF_Main::Tab1Click() {
    selectInputFormat(false);
}

// Quotes are interpreted at the next conversion in the CSV format.
void TF_Main::Quoted1Click() {
    Quoted1->setChecked(!Quoted1->isChecked());
    selectInputFormat(CSV1->isChecked());
}

}  // namespace ruleweave
