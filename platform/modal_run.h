#pragma once

#include <functional>

class QDialog;

namespace ruleweave {

// Runs a fully set-up Qt dialog modally. Tests install a responder that is
// handed the real dialog in place of its event loop: it can look at how the
// dialog was set up, answer it, and return the result code exec() would.
class ModalRun {
public:
    using Responder = std::function<int(QDialog& dialog)>;

    static int exec(QDialog& dialog);

    // An empty responder runs the dialogs for real again.
    static void setResponder(Responder responder);

private:
    static Responder& responder();
};

}  // namespace ruleweave
