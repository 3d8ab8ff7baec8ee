#pragma once

// Carries fixed names (see "Naming style" in docs/architecture.md):
// ProcessMessages.

#include <QApplication>

namespace ruleweave {

// The application object: an error escaping an event handler is shown in the
// error box and the program goes on.
class Application : public QApplication {
    Q_OBJECT

public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Processes the pending events once, as a long command does between steps.
    static void ProcessMessages();
};

}  // namespace ruleweave
