#include <exception>
#include <memory>

#include "platform/application.h"
#include "platform/fonts.h"
#include "platform/message_box.h"
#include "ui/U_TypeSelect.h"
#include "ui/U_ruleweave.h"
#include "web/web_engine_browser.h"

int main(int argc, char** argv) {
    using namespace ruleweave;
    prepareWebEngine(argc, argv);
    Application application(argc, argv);
    try {
        QApplication::setApplicationName(QStringLiteral("ruleweave"));
        registerFontSubstitutions();
        auto mainWindow = std::make_unique<TF_Main>();
        F_Main = mainWindow.get();
        // The line-type dialog belongs to the main window and goes with it.
        F_TypSelect = new TF_TypSelect(F_Main);
        mainWindow->show();
        Application::exec();
        // Destroying the window writes the settings file.
        F_TypSelect = nullptr;
        mainWindow.reset();
        F_Main = nullptr;
    } catch (const std::exception& error) {
        MessageBox::showError(nullptr, QString::fromLocal8Bit(error.what()));
    } catch (...) {
        MessageBox::showError(nullptr, QString());
    }
    return 0;
}
