// Files handed to the window from outside: named on the command line (a
// desktop file's %F) or dropped on the window.
#include <QApplication>

#include "platform/file_drop.h"
#include "ui/U_ruleweave.h"

namespace ruleweave {

void TF_Main::openFiles(const QStringList& paths) {
    for (const QString& path : paths) {
        // As if chosen in the open dialog, which then starts from it.
        OpenDialog1.FileName = path;
        RunConversion(Source::File);
    }
}

void TF_Main::createFileDrop() {
    // No files while a conversion runs or a dialog waits for an answer.
    new FileDrop(
        this, [this] { return !m_busy && QApplication::activeModalWidget() == nullptr; },
        [this](const QStringList& paths) { openFiles(paths); });
}

}  // namespace ruleweave
