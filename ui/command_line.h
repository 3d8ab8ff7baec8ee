#pragma once

#include <QString>
#include <QStringList>

#include <cstdio>

namespace ruleweave {

// The path by which the window reads its standard input, "-" on the command line.
inline constexpr const char* kStandardInput = "/dev/stdin";

// What the desktop program was asked for on its command line:
//   ruleweave [FILE...]   convert each FILE at start-up, as File > Open does
//   ruleweave --help | --version
// Qt's own options (-platform, -style ...) are taken out by QApplication
// before the files are read.
struct CommandLine {
    enum class Action { Run, Help, Version, UnknownOption };

    Action action = Action::Run;
    // Absolute paths, in the order given; "-" becomes kStandardInput.
    QStringList files;
    QString unknownOption;
};

// Whether Qt's own options (-platform NAME, -style=NAME, -reverse ...) are
// still among the arguments, to be passed over: before QApplication has
// taken them out, so that a usage error is told without a display.
enum class QtOptions { Removed, Skipped };

// `arguments` without the program's name. Help wins over version, and both
// over an unknown option; "--" ends the options.
CommandLine parseCommandLine(const QStringList& arguments,
                             QtOptions qtOptions = QtOptions::Removed);

// The language of what the program prints: Japanese where the locale's
// first set variable of LC_ALL, LC_MESSAGES and LANG starts with "ja".
enum class Language { English, Japanese };
Language languageOf(const char* lcAll, const char* lcMessages, const char* lang);
Language environmentLanguage();

// Prints what a command line other than Run asks for: the usage, naming the
// program's settings file `settingsPath`, or the version on `out`, an unknown
// option on `error` in one line, in `language`. Returns the exit status: 0
// for the usage or the version written, 2 for an unknown option or for an
// output that cannot be written.
int printInformation(const CommandLine& commandLine, const QString& settingsPath, std::FILE* out,
                     std::FILE* error, Language language = environmentLanguage());

}  // namespace ruleweave
