/*
 * Wraps Qt's event delivery so that exceptions from handlers end in an error box, and lets long
 * work pump pending events.
 */
#include "application.h"

#include <exception>

#include "platform/japanese_qt_texts.h"
#include "platform/message_box.h"

namespace ruleweave {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    useJapaneseQtTexts(*this);
}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        MessageBox::showError(nullptr, QString::fromLocal8Bit(error.what()));
    } catch (...) {
        MessageBox::showError(nullptr, QString());
    }
    return false;
}

void Application::ProcessMessages() {
    // Handlers run inside this call, so the caller's state may have changed when it returns.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace ruleweave
