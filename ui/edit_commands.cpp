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

// Either format item switches to the other format, whichever is in force.
void TF_Main::CSV1Click() {
    if (CSV1->isChecked()) {
        CSV1->setChecked(false);
        Tab1->setChecked(true);
        StatusBar1->setPanelText(0, QStringLiteral("TAB"));
    } else {
        CSV1->setChecked(true);
        Tab1->setChecked(false);
        StatusBar1->setPanelText(0, QStringLiteral("CSV"));
    }
}

void TF_Main::Tab1Click() {
    if (Tab1->isChecked()) {
        Tab1->setChecked(false);
        CSV1->setChecked(true);
        StatusBar1->setPanelText(0, QStringLiteral("CSV"));
    } else {
        Tab1->setChecked(true);
        CSV1->setChecked(false);
        StatusBar1->setPanelText(0, QStringLiteral("TAB"));
    }
}

}  // namespace ruleweave
