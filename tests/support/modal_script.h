#pragma once

// Drives a real modal dialog: the script runs inside the dialog's own event
// loop on the widgets of the dialog that `command` opened.

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <functional>

namespace ruleweave::test {

// Runs `command`, and `script` on the modal dialog of type Dialog that it
// opens (the first modal widget to show). True when the script ran. Whatever is left open is
// rejected, so a failing test cannot hang: a dialog of another type, the scripted dialog after the
// script, and any further box opening over it meanwhile.
template <typename Dialog>
bool scriptModal(const std::function<void()>& command, const std::function<void(Dialog&)>& script) {
    bool ran = false;
    QObject context;
    QTimer guard;
    // The command may run an event loop of its own before its dialog opens
    // (a file read while the window answers): the script waits for a modal.
    std::function<void()> onModal;
    onModal = [&] {
        QWidget* const opened = QApplication::activeModalWidget();
        if (opened == nullptr) {
            QTimer::singleShot(10, &context, onModal);
            return;
        }
        auto* dialog = qobject_cast<Dialog*>(opened);
        if (dialog == nullptr) {
            if (auto* other = qobject_cast<QDialog*>(opened)) {
                other->reject();
            }
            return;
        }
        ran = true;
        QObject::connect(&guard, &QTimer::timeout, &context, [dialog] {
            auto* over = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (over != nullptr && over != dialog) {
                over->reject();
            }
        });
        guard.start(100);
        script(*dialog);
        guard.stop();
        if (dialog->isVisible()) {
            dialog->reject();
        }
    };
    QTimer::singleShot(0, &context, onModal);
    command();
    return ran;
}

}  // namespace ruleweave::test
