// Where the settings file lives: beside the executable for a portable copy,
// in the user's configuration folder for an installed program, whoever runs
// it. Checks that need an ordinary user, whom permission bits refuse, run in
// a child process as one; the others run as the user running the tests, root
// under the project's checks.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/status_bar.h"
#include "tests/support/unprivileged.h"
#include "tests/support/window_fixture.h"
#include "ui/settings_location.h"

namespace ruleweave::test {

namespace {

// Sets an environment variable for a while; an empty value unsets it.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const QString& value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_before(qgetenv(name)) {
        if (value.isEmpty()) {
            qunsetenv(name);
        } else {
            qputenv(name, value.toLocal8Bit());
        }
    }
    ~ScopedEnvironment() {
        if (m_had) {
            qputenv(m_name, m_before);
        } else {
            qunsetenv(m_name);
        }
    }

private:
    const char* m_name;
    bool m_had;
    QByteArray m_before;
};

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(bytes);
    }
}

constexpr QFile::Permissions kEveryone = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                         QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                         QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;

// A program folder the user may not write to, as /usr/bin is.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString& path) : m_path(path) {
        QDir().mkpath(path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                        QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    }
    // Writable again, so the temporary folder can be removed.
    ~ReadOnlyFolder() {
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

private:
    QString m_path;
};

}  // namespace

class SettingsLocationTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        m_folder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_folder->isValid());
        // Open to the ordinary user of the checks run as one.
        QVERIFY(QFile::setPermissions(m_folder->path(), kEveryone));
        m_messages.clear();
        MessageBox::setResponder([this](const MessageBox::Request& request) {
            m_messages.append(request.text);
            return MessageBox::Result::Ok;
        });
    }
    void cleanup() { MessageBox::setResponder({}); }

    void userSettingsFollowXdgConfigHome_data() {
        QTest::addColumn<QString>("configHome");
        QTest::addColumn<QString>("expected");
        QTest::newRow("set") << QStringLiteral("/srv/conf")
                             << QStringLiteral("/srv/conf/ruleweave/ruleweave.INI");
        QTest::newRow("unset") << QString()
                               << QStringLiteral("/home/someone/.config/ruleweave/ruleweave.INI");
        QTest::newRow("relative, so ignored")
            << QStringLiteral("conf")
            << QStringLiteral("/home/someone/.config/ruleweave/ruleweave.INI");
    }
    void userSettingsFollowXdgConfigHome() {
        QFETCH(QString, configHome);
        QFETCH(QString, expected);
        const ScopedEnvironment home("HOME", QStringLiteral("/home/someone"));
        const ScopedEnvironment config("XDG_CONFIG_HOME", configHome);
        QCOMPARE(userSettingsPath(), expected);
    }

    // An installed program never writes into its own folder, whoever runs it,
    // root included, and whether the folder is writable or not: its settings
    // are the user's own file, and a file left in its folder by an earlier
    // version is neither read nor written. However the folder is spelt.
    void anInstalledProgramKeepsTheSettingsInTheUsersFolder_data() {
        QTest::addColumn<bool>("asOrdinaryUser");
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QString>("installed");
        const QString program = QStringLiteral("usr/bin/ruleweave");
        QTest::newRow("as the user running the tests") << false << program << kInstalled;
        QTest::newRow("as an ordinary user") << true << program << kInstalled;
        QTest::newRow("through a link to the folder")
            << false << QStringLiteral("bin/ruleweave") << kInstalled;
        QTest::newRow("spelt otherwise") << false << QStringLiteral("usr/lib/../bin/ruleweave")
                                         << kInstalled + QStringLiteral("/");
    }
    void anInstalledProgramKeepsTheSettingsInTheUsersFolder() {
        QFETCH(bool, asOrdinaryUser);
        QFETCH(QString, executable);
        QFETCH(QString, installed);
        const QString programFolder = m_folder->filePath(kInstalled);
        QVERIFY(QDir().mkpath(m_folder->filePath(QStringLiteral("usr/lib"))));
        QVERIFY(QDir().mkpath(programFolder));
        QVERIFY(QFile::setPermissions(programFolder, kEveryone));
        QVERIFY(QFile::link(kInstalled, m_folder->filePath(QStringLiteral("bin"))));
        const QString leftBehind = programFolder + QStringLiteral("/ruleweave.INI");
        const QByteArray earlierRun = "[Attribute]\r\nLineType=3\r\n";
        writeBytes(leftBehind, earlierRun);
        QVERIFY(QFile::setPermissions(leftBehind, kEveryone));
        const QString configHome =
            m_folder->filePath(asOrdinaryUser ? QStringLiteral("user") : QStringLiteral("root"));
        const ScopedEnvironment config("XDG_CONFIG_HOME", configHome);
        const QString expected = configHome + QStringLiteral("/ruleweave/ruleweave.INI");

        const auto check = [&] {
            auto window = openWindow(m_folder->filePath(executable),
                                     QStringList{m_folder->filePath(installed)});
            const bool readTheUsersFile =
                window->settingsPath() == expected && window->Conversion.LineType == 1;
            window->Conversion.LineType = 4;
            window.reset();
            return readTheUsersFile && m_messages.isEmpty() &&
                   fileBytes(expected).contains("LineType=4") &&
                   fileBytes(leftBehind) == earlierRun &&
                   QDir(programFolder).entryList(QDir::Files) ==
                       QStringList{QStringLiteral("ruleweave.INI")};
        };
        if (asOrdinaryUser) {
            QCOMPARE(runUnprivileged(check), kCheckHeld);
        } else {
            QVERIFY(check());
        }
    }

    // A copy in a folder the user may not write to, not the installed one:
    // the settings go to the user's folder, made at the first end, with no
    // error box, and come back at the next start.
    void aReadOnlyProgramFolderKeepsTheSettingsInTheUsersFolder() {
        const QString programFolder = m_folder->filePath(QStringLiteral("opt/bin"));
        const QString configHome = m_folder->filePath(QStringLiteral("config"));
        const ScopedEnvironment config("XDG_CONFIG_HOME", configHome);
        const QString expected = configHome + QStringLiteral("/ruleweave/ruleweave.INI");

        QCOMPARE(runUnprivileged([&] {
                     const ReadOnlyFolder readOnly(programFolder);
                     auto window = openWindow(programFolder + QStringLiteral("/ruleweave"));
                     bool held = window->settingsPath() == expected;
                     window->selectInputFormat(false);
                     window->Conversion.LineType = 3;
                     window.reset();
                     held = held && m_messages.isEmpty() && QFile::exists(expected) &&
                            !QFile::exists(programFolder + QStringLiteral("/ruleweave.INI"));

                     window = openWindow(programFolder + QStringLiteral("/ruleweave"));
                     held = held && window->settingsPath() == expected &&
                            window->Tab1->isChecked() && window->Conversion.LineType == 3 &&
                            window->StatusBar1->panelText(1) == QStringLiteral("罫線ﾀｲﾌﾟ３");
                     window.reset();
                     return held && m_messages.isEmpty();
                 }),
                 kCheckHeld);
    }

    // A portable copy: a file beside the executable is used even in a folder
    // the user may not write to; in a writable folder it is made there.
    void aPortableCopyKeepsTheSettingsBesideTheExecutable_data() {
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("fileExists");
        QTest::newRow("read-only folder with the file") << true << true;
        QTest::newRow("writable folder with the file") << false << true;
        QTest::newRow("writable folder without the file") << false << false;
    }
    void aPortableCopyKeepsTheSettingsBesideTheExecutable() {
        QFETCH(bool, readOnly);
        QFETCH(bool, fileExists);
        const QString programFolder = m_folder->filePath(QStringLiteral("portable"));
        const QString beside = programFolder + QStringLiteral("/ruleweave.INI");
        const QString configHome = m_folder->filePath(QStringLiteral("config"));
        const ScopedEnvironment config("XDG_CONFIG_HOME", configHome);
        // A read-only folder's file is written in place, its old content kept
        // meanwhile in the user's cache folder.
        const QString cacheHome = m_folder->filePath(QStringLiteral("cache"));
        const ScopedEnvironment cache("XDG_CACHE_HOME", cacheHome);

        QCOMPARE(runUnprivileged([&] {
                     QDir().mkpath(programFolder);
                     if (fileExists) {
                         writeBytes(beside, "[Attribute]\r\nLineType=2\r\n");
                     }
                     std::optional<ReadOnlyFolder> folderGuard;
                     if (readOnly) {
                         folderGuard.emplace(programFolder);
                     }
                     auto window = openWindow(programFolder + QStringLiteral("/ruleweave"));
                     const bool held = window->settingsPath() == beside &&
                                       window->Conversion.LineType == (fileExists ? 2 : 1);
                     window->Conversion.LineType = 4;
                     window.reset();
                     // No copy of the old content is left once the new one is whole.
                     return held && m_messages.isEmpty() && !QFile::exists(configHome) &&
                            fileBytes(beside).contains("LineType=4") &&
                            QDir(cacheHome + QStringLiteral("/ruleweave/kept"))
                                .entryList(QDir::Files | QDir::Hidden)
                                .isEmpty();
                 }),
                 kCheckHeld);
    }

private:
    // The folder the program is installed to, in the test's folder.
    inline static const QString kInstalled = QStringLiteral("usr/bin");

    // A window of `executable`, for which `installedFolders` are the folders
    // of an installed program; by default the test's installed folder.
    std::unique_ptr<TF_Main> openWindow(const QString& executable,
                                        std::optional<QStringList> installedFolders = {}) {
        TF_Main::Options options;
        options.makeBrowser = [](QWidget* parent) { return new ScriptedBrowser(parent); };
        options.executablePath = executable;
        options.installedFolders =
            installedFolders.value_or(QStringList{m_folder->filePath(kInstalled)});
        return std::make_unique<TF_Main>(options);
    }

    std::unique_ptr<QTemporaryDir> m_folder;
    QStringList m_messages;
};

}  // namespace ruleweave::test

QTEST_MAIN(ruleweave::test::SettingsLocationTest)
#include "settings_location_test.moc"
