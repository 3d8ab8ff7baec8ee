/*
 * Chooses the single path used for the settings, either beside the executable or under the user's
 * configuration folder. settingsPathFor() first compares folder identities, then looks at what
 * exists on disk. It creates nothing, so makeSettingsFolder() has to run before a first write into
 * a missing folder.
 */
#include "settings_location.h"

#include <QDir>
#include <QFileInfo>

namespace ruleweave {

namespace {

// The same folder whatever the spelling: through symbolic links (/bin and
// /usr/bin), with "..", or with a trailing slash.
QString folderIdentity(const QString& folder) {
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    // canonicalFilePath() is empty for a path that does not exist, so a missing folder is compared
    // by its cleaned absolute spelling instead.
    return canonical.isEmpty() ? QDir::cleanPath(QDir(folder).absolutePath()) : canonical;
}

bool isInstalled(const QString& executablePath, const QStringList& installedFolders) {
    const QString folder = folderIdentity(QFileInfo(executablePath).absolutePath());
    for (const QString& installed : installedFolders) {
        if (folderIdentity(installed) == folder) {
            return true;
        }
    }
    return false;
}

}  // namespace

QString settingsPathBesideExecutable(const QString& executablePath) {
    const QFileInfo executable(executablePath);
    const QString name = executable.fileName();
    // Only the last dot counts: "tool.v2.exe" gives "tool.v2.INI", and "tool" gives "tool.INI".
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? name : name.left(dot);
    return executable.dir().filePath(base + QStringLiteral(".INI"));
}

QString userSettingsPath() {
    QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is invalid and is ignored, as the base
    // directory rules ask.
    if (configHome.isEmpty() || QDir::isRelativePath(configHome)) {
        configHome = QDir::homePath() + QStringLiteral("/.config");
    }
    return QDir(configHome).filePath(QStringLiteral("ruleweave/ruleweave.INI"));
}

QStringList installedProgramFolders() {
    return QString::fromUtf8(RULEWEAVE_INSTALLED_PROGRAM_FOLDERS)
        .split(QLatin1Char(':'), Qt::SkipEmptyParts);
}

QString settingsPathFor(const QString& executablePath, const QStringList& installedFolders) {
    if (isInstalled(executablePath, installedFolders)) {
        return userSettingsPath();
    }
    const QString beside = settingsPathBesideExecutable(executablePath);
    const QFileInfo folder(QFileInfo(beside).path());
    // An existing file is chosen even when its folder is read-only.
    if (QFileInfo::exists(beside) || (folder.isDir() && folder.isWritable())) {
        return beside;
    }
    return userSettingsPath();
}

// mkpath() also makes missing parents and returns true when the folder already exists.
bool makeSettingsFolder(const QString& settingsPath) {
    return QDir().mkpath(QFileInfo(settingsPath).path());
}

}  // namespace ruleweave
