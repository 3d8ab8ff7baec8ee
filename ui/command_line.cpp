#include "command_line.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/file_names.h"

namespace ruleweave {

namespace {

const char* const kUsage =
    "Usage: ruleweave [FILE...]\n"
    "Turns CSV or TAB-separated text into a table framed with ruled lines, in a\n"
    "window with a Japanese user interface. Each FILE is converted in order at\n"
    "start-up, as File > 開く converts a file (\"-\" is standard input); files\n"
    "dropped on the window are converted the same way.\n"
    "\n"
    "  -h, --help     show this help\n"
    "      --version  show the version\n"
    "\n"
    "Settings: the installed program keeps them in\n"
    "$XDG_CONFIG_HOME/ruleweave/ruleweave.INI (~/.config/ruleweave/ruleweave.INI\n"
    "when XDG_CONFIG_HOME is unset), for every user, root included. A copy run\n"
    "from any other folder keeps ruleweave.INI beside itself when that file exists\n"
    "or its folder is writable, otherwise the same file as the installed program.\n"
    "The settings file of this copy: %s\n"
    "The command-line converter is ruleweave-cli.\n";

// The absolute path of `name`, made of strings alone: a name, or a current
// folder, that is not UTF-8 keeps its bytes (decodeFileName).
QString absoluteName(const QString& name) {
    if (name.startsWith(QLatin1Char('/'))) {
        return QDir::cleanPath(name);
    }
    std::string folder(PATH_MAX, '\0');
    if (::getcwd(folder.data(), folder.size()) == nullptr) {
        return QFileInfo(name).absoluteFilePath();
    }
    return QDir::cleanPath(decodeFileName(QByteArray(folder.c_str())) + QLatin1Char('/') + name);
}

}  // namespace

CommandLine parseCommandLine(const QStringList& arguments) {
    CommandLine commandLine;
    bool help = false;
    bool version = false;
    bool onlyFiles = false;
    for (const QString& argument : arguments) {
        if (argument == QLatin1String("-")) {
            commandLine.files.append(QString::fromLatin1(kStandardInput));
        } else if (onlyFiles || !argument.startsWith(QLatin1Char('-'))) {
            commandLine.files.append(absoluteName(argument));
        } else if (argument == QLatin1String("--")) {
            onlyFiles = true;
        } else if (argument == QLatin1String("-h") || argument == QLatin1String("--help")) {
            help = true;
        } else if (argument == QLatin1String("--version")) {
            version = true;
        } else if (commandLine.unknownOption.isEmpty()) {
            commandLine.unknownOption = argument;
        }
    }
    if (help) {
        commandLine.action = CommandLine::Action::Help;
    } else if (version) {
        commandLine.action = CommandLine::Action::Version;
    } else if (!commandLine.unknownOption.isEmpty()) {
        commandLine.action = CommandLine::Action::UnknownOption;
    }
    return commandLine;
}

int printInformation(const CommandLine& commandLine, const QString& settingsPath, std::FILE* out,
                     std::FILE* error) {
    constexpr int kBadUsage = 2;
    switch (commandLine.action) {
        case CommandLine::Action::Help:
            std::fprintf(out, kUsage, QFile::encodeName(settingsPath).constData());
            break;
        case CommandLine::Action::Version:
            std::fputs("ruleweave " RULEWEAVE_VERSION "\n", out);
            break;
        case CommandLine::Action::UnknownOption:
            std::fprintf(error, "ruleweave: unknown option %s\nTry 'ruleweave --help'.\n",
                         commandLine.unknownOption.toLocal8Bit().constData());
            return kBadUsage;
        case CommandLine::Action::Run:
            return 0;
    }
    if (std::fflush(out) != 0 || std::ferror(out)) {
        std::fprintf(error, "ruleweave: cannot write: %s\n", std::strerror(errno));
        return kBadUsage;
    }
    return 0;
}

}  // namespace ruleweave
