#include "application.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <exception>

#include "platform/message_box.h"

namespace ruleweave {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    // The program speaks Japanese: so do Qt's own dialogs and buttons.
    auto* translator = new QTranslator(this);
    if (translator->load(QLocale(QLocale::Japanese), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        installTranslator(translator);
    }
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
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace ruleweave
