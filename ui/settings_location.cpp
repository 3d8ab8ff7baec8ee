#include "settings_location.h"

#include <QDir>
#include <QFileInfo>

namespace ruleweave {

QString settingsPathBesideExecutable(const QString& executablePath) {
    const QFileInfo executable(executablePath);
    const QString name = executable.fileName();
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

QString settingsPathFor(const QString& executablePath) {
    const QString beside = settingsPathBesideExecutable(executablePath);
    const QFileInfo folder(QFileInfo(beside).path());
    if (QFileInfo::exists(beside) || (folder.isDir() && folder.isWritable())) {
        return beside;
    }
    return userSettingsPath();
}

bool makeSettingsFolder(const QString& settingsPath) {
    return QDir().mkpath(QFileInfo(settingsPath).path());
}

}  // namespace ruleweave
