/*
 * Turns the program's arguments into a CommandLine and prints the answer to those that ask for
 * information or cannot be understood. parseCommandLine() makes one pass, collecting files as
 * absolute paths and noting options, and chooses the action only after the pass.
 * printInformation() then acts on that choice, in the language its caller names or, by default,
 * the one the locale variables give. Nothing is kept between calls.
 */
#include "command_line.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/file_names.h"

namespace ruleweave {

namespace {

// This text and the Japanese one are format strings for the same fprintf() call: each must keep
// exactly one %s, for the settings path, and a literal percent sign would have to be doubled.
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

const char* const kJapaneseUsage =
    "使い方: ruleweave [ファイル...]\n"
    "CSV や Tab 区切りのテキストを、罫線で囲んだ表にします (日本語の画面)。\n"
    "起動すると各ファイルを順に、ファイル > 開く と同じように変換します\n"
    "(\"-\" は標準入力)。ウィンドウにドロップしたファイルも同じように変換します。\n"
    "\n"
    "  -h, --help     この説明を表示する\n"
    "      --version  バージョンを表示する\n"
    "\n"
    "設定: インストールしたプログラムは、root も含めどのユーザーも\n"
    "$XDG_CONFIG_HOME/ruleweave/ruleweave.INI (XDG_CONFIG_HOME がなければ\n"
    "~/.config/ruleweave/ruleweave.INI) に保存します。ほかのフォルダーから実行した\n"
    "コピーは、横に ruleweave.INI があるかそのフォルダーに書き込めるときはその\n"
    "ruleweave.INI に、それ以外はインストールしたプログラムと同じファイルに保存します。\n"
    "このコピーの設定ファイル: %s\n"
    "コマンドラインで変換するプログラムは ruleweave-cli です。\n";

// Qt's own options, which QApplication takes out of the arguments, with one
// or two dashes; those of the first list take the next argument as their
// value, or one after "=".
const char* const kQtOptionsWithValue[] = {"platform",
                                           "platformpluginpath",
                                           "platformtheme",
                                           "plugin",
                                           "qwindowgeometry",
                                           "qwindowtitle",
                                           "qwindowicon",
                                           "session",
                                           "style",
                                           "stylesheet",
                                           "display",
                                           "name",
                                           "geometry",
                                           "title",
                                           "icon",
                                           "visual",
                                           "qmljsdebugger"};
const char* const kQtFlags[] = {"reverse", "testability", "widgetcount",
                                "nograb",  "dograb",      "sync"};

// How many arguments from `argument` on are one of Qt's options: 0 for none.
int qtOptionLength(const QString& argument) {
    QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
    const qsizetype equals = name.indexOf(QLatin1Char('='));
    const bool valueGiven = equals >= 0;
    name.truncate(valueGiven ? equals : name.size());
    for (const char* option : kQtOptionsWithValue) {
        if (name == QLatin1String(option)) {
            // "-style=fusion" is one argument, while "-style fusion" is two, the second being the
            // value.
            return valueGiven ? 1 : 2;
        }
    }
    // A flag takes no value, so "-sync" matches but "-sync=1" does not and is left to the caller
    // as an ordinary argument.
    for (const char* flag : kQtFlags) {
        if (!valueGiven && name == QLatin1String(flag)) {
            return 1;
        }
    }
    return 0;
}

// The absolute path of `name`, made of strings alone: a name, or a current
// folder, that is not UTF-8 keeps its bytes (decodeFileName).
QString absoluteName(const QString& name) {
    if (name.startsWith(QLatin1Char('/'))) {
        return QDir::cleanPath(name);
    }
    std::string folder(PATH_MAX, '\0');
    // getcwd() fails when the current folder has been removed or its path does not fit the buffer;
    // Qt then makes the path instead.
    if (::getcwd(folder.data(), folder.size()) == nullptr) {
        return QFileInfo(name).absoluteFilePath();
    }
    // The buffer keeps its full PATH_MAX length, so c_str() is what ends the folder at the
    // terminator getcwd() wrote. cleanPath() resolves dots by text, without following symbolic
    // links: in /home/a, "../b.csv" becomes /home/b.csv.
    return QDir::cleanPath(decodeFileName(QByteArray(folder.c_str())) + QLatin1Char('/') + name);
}

}  // namespace

CommandLine parseCommandLine(const QStringList& arguments, QtOptions qtOptions) {
    CommandLine commandLine;
    bool help = false;
    bool version = false;
    bool onlyFiles = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // Qt's options are looked for before the program's own, since they would otherwise be
        // reported as unknown. After "--" they are no longer looked for, so that a file may bear
        // such a name.
        const int qtLength =
            qtOptions == QtOptions::Skipped && !onlyFiles ? qtOptionLength(argument) : 0;
        if (qtLength > 0) {
            // The loop's own step passes one argument, so only the rest are added here: 1 for
            // "-style fusion". If the value is missing at the end of the line, the index passes
            // the size and the loop simply ends.
            i += qtLength - 1;
        } else if (argument == QLatin1String("-")) {
            // Tested before the leading dash is, as "-" would otherwise count as an option; it
            // means standard input even after "--".
            commandLine.files.append(QString::fromLatin1(kStandardInput));
        } else if (onlyFiles || !argument.startsWith(QLatin1Char('-'))) {
            // Once "--" has been seen, a name such as "-x.csv" arrives here too, and a second "--"
            // is taken as a file name.
            commandLine.files.append(absoluteName(argument));
        } else if (argument == QLatin1String("--")) {
            onlyFiles = true;
        } else if (argument == QLatin1String("-h") || argument == QLatin1String("--help")) {
            help = true;
        } else if (argument == QLatin1String("--version")) {
            version = true;
        } else if (commandLine.unknownOption.isEmpty()) {
            // The first unknown option is the one reported. The pass goes on after it, so a later
            // --help or --version is still found.
            commandLine.unknownOption = argument;
        }
    }
    // Decided after the pass so that the order of the arguments does not matter: "--version
    // --help" gives the help. Files already collected stay in the result whatever the action.
    if (help) {
        commandLine.action = CommandLine::Action::Help;
    } else if (version) {
        commandLine.action = CommandLine::Action::Version;
    } else if (!commandLine.unknownOption.isEmpty()) {
        commandLine.action = CommandLine::Action::UnknownOption;
    }
    return commandLine;
}

Language languageOf(const char* lcAll, const char* lcMessages, const char* lang) {
    for (const char* value : {lcAll, lcMessages, lang}) {
        // A variable set to an empty string counts as unset. The first one with a value decides
        // alone: LC_ALL=C with LANG=ja_JP.UTF-8 gives English.
        if (value != nullptr && *value != '\0') {
            return std::strncmp(value, "ja", 2) == 0 ? Language::Japanese : Language::English;
        }
    }
    return Language::English;
}

Language environmentLanguage() {
    return languageOf(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

int printInformation(const CommandLine& commandLine, const QString& settingsPath, std::FILE* out,
                     std::FILE* error, Language language) {
    constexpr int kBadUsage = 2;
    const bool japanese = language == Language::Japanese;
    switch (commandLine.action) {
        case CommandLine::Action::Help:
            // encodeName() gives the path in the bytes the file system uses; the temporary array
            // lives until the call has returned.
            std::fprintf(out, japanese ? kJapaneseUsage : kUsage,
                         QFile::encodeName(settingsPath).constData());
            break;
        case CommandLine::Action::Version:
            std::fputs("ruleweave " RULEWEAVE_VERSION "\n", out);
            break;
        case CommandLine::Action::UnknownOption:
            // One line, as every usage error.
            std::fprintf(error,
                         japanese
                             ? "ruleweave: 不明なオプション '%s' です (使い方は ruleweave --help)\n"
                             : "ruleweave: unknown option '%s' (usage: ruleweave --help)\n",
                         commandLine.unknownOption.toLocal8Bit().constData());
            // Leaves before the check of `out` below, as nothing was written there.
            return kBadUsage;
        case CommandLine::Action::Run:
            return 0;
    }
    // Output may still sit in the stream's buffer, so a full disk can show only when it is
    // flushed. ferror() also catches a write that failed earlier, after which the flush itself may
    // succeed.
    if (std::fflush(out) != 0 || std::ferror(out)) {
        std::fprintf(error,
                     japanese ? "ruleweave: 書き込めません: %s\n" : "ruleweave: cannot write: %s\n",
                     std::strerror(errno));
        return kBadUsage;
    }
    return 0;
}

}  // namespace ruleweave
