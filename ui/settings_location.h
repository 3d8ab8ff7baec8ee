#pragma once

#include <QString>
#include <QStringList>

namespace ruleweave {

// The settings file beside an executable: its path with the extension of the
// file name replaced by ".INI" (appended where the name has no dot).
QString settingsPathBesideExecutable(const QString& executablePath);

// The user's own settings file: $XDG_CONFIG_HOME/ruleweave/ruleweave.INI,
// ~/.config when unset.
QString userSettingsPath();

// The folders this build installs the program to: the install folder it was
// configured with and the Debian package's.
QStringList installedProgramFolders();

// An executable in one of `installedFolders` is an installed program: it
// never writes into its own folder, whoever runs it, so its settings are the
// user's own file and a file beside it is neither read nor written. Any other
// copy keeps them beside itself when that file exists or its folder is
// writable (a portable copy), otherwise in the user's own file.
QString settingsPathFor(const QString& executablePath,
                        const QStringList& installedFolders = installedProgramFolders());

// Creates the folder of a settings file about to be written; false when it
// cannot be made (the write that follows then reports the file).
bool makeSettingsFolder(const QString& settingsPath);

}  // namespace ruleweave
