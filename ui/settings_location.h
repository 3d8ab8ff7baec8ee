#pragma once

#include <QString>

namespace ruleweave {

// The settings file beside an executable: its path with the extension of the
// file name replaced by ".INI" (appended where the name has no dot).
QString settingsPathBesideExecutable(const QString& executablePath);

// The user's own settings file, for an installed program whose folder takes
// no files: $XDG_CONFIG_HOME/ruleweave/ruleweave.INI, ~/.config when unset.
QString userSettingsPath();

// Beside the executable when that file exists or its folder is writable (a
// portable copy), otherwise the user's own file.
QString settingsPathFor(const QString& executablePath);

// Creates the folder of a settings file about to be written; false when it
// cannot be made (the write that follows then reports the file).
bool makeSettingsFolder(const QString& settingsPath);

}  // namespace ruleweave
