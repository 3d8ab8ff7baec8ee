#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QMetaObject>

#include <cstdio>
#include <exception>
#include <memory>

#include "platform/application.h"
#include "platform/file_names.h"
#include "platform/fonts.h"
#include "platform/message_box.h"
#include "platform/termination_signals.h"
#include "platform/unfinished_writes.h"
#include "ui/U_TypeSelect.h"
#include "ui/U_ruleweave.h"
#include "ui/command_line.h"
#include "ui/settings_location.h"
#include "web/deferred_browser.h"

namespace {

// Names that are not UTF-8 keep their bytes (decodeFileName).
QStringList argumentsOf(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.append(ruleweave::decodeFileName(QByteArray(argv[i])));
    }
    return arguments;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace ruleweave;
    // --help, --version and a usage error answer without a display.
    const CommandLine asked = parseCommandLine(argumentsOf(argc, argv), QtOptions::Skipped);
    // The program's own path, before Qt could tell it.
    const QString settingsPath =
        settingsPathFor(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath());
    if (asked.action != CommandLine::Action::Run) {
        return printInformation(asked, settingsPath, stdout, stderr);
    }
    prepareWebEngine(argc, argv);
    Application application(argc, argv);
    // Qt has taken its own options out of argv by now.
    const CommandLine commandLine = parseCommandLine(argumentsOf(argc, argv));
    if (commandLine.action != CommandLine::Action::Run) {
        return printInformation(commandLine, settingsPath, stdout, stderr);
    }
    // Asked to end by the system or the terminal, the program ends as 終了
    // ends it, without a question.
    const TerminationSignals endingSignals;
    QObject::connect(&endingSignals, &TerminationSignals::received, &application, [] {
        if (F_Main != nullptr) {
            F_Main->endWithoutQuestion();
        }
    });
    try {
        QApplication::setApplicationName(QStringLiteral("ruleweave"));
        // The installed desktop file and icon, found by the application's id.
        QGuiApplication::setDesktopFileName(QStringLiteral(RULEWEAVE_APP_ID));
        QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral(RULEWEAVE_APP_ID)));
        registerFontSubstitutions();
        auto mainWindow = std::make_unique<TF_Main>();
        F_Main = mainWindow.get();
        // The line-type dialog belongs to the main window and goes with it.
        F_TypSelect = new TF_TypSelect(F_Main);
        mainWindow->show();
        // A write a killed program left unfinished is reported once the
        // window runs, before the files named on the command line are opened.
        QMetaObject::invokeMethod(
            F_Main,
            [files = commandLine.files] {
                reportUnfinishedWrites(F_Main);
                F_Main->openFiles(files);
            },
            Qt::QueuedConnection);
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
