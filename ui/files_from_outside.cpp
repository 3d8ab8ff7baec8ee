// Files handed to the window from outside: named on the command line (a
// desktop file's %F) or dropped on the window.
#include <QApplication>

#include "platform/file_drop.h"
#include "platform/source_file_reader.h"
#include "ui/U_ruleweave.h"

namespace ruleweave {

void TF_Main::openFiles(const QStringList& paths) {
    for (const QString& path : paths) {
        // The window is closing: the files after go unread.
        if (m_fileReader->closeRequested()) {
            return;
        }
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
