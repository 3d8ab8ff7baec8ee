// Where the settings file lives: beside the executable for a portable copy,
// in the user's configuration folder for an installed program.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

#include "platform/status_bar.h"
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

    // An installed program: its folder takes no files, so the settings go to
    // the user's folder, made at the first end, with no error box, and come
    // back at the next start.
    void aReadOnlyProgramFolderKeepsTheSettingsInTheUsersFolder() {
        const QString programFolder = m_folder->filePath(QStringLiteral("usr/bin"));
        const ReadOnlyFolder readOnly(programFolder);
        if (QFileInfo(programFolder).isWritable()) {
            QSKIP("this user may write into any folder");
        }
        const QString configHome = m_folder->filePath(QStringLiteral("config"));
        const ScopedEnvironment config("XDG_CONFIG_HOME", configHome);
        const QString expected = configHome + QStringLiteral("/ruleweave/ruleweave.INI");

        auto window = openWindow(programFolder);
        QCOMPARE(window->settingsPath(), expected);
        window->selectInputFormat(false);
        window->Conversion.LineType = 3;
        window.reset();

        QVERIFY(m_messages.isEmpty());
        QVERIFY(QFile::exists(expected));
        QVERIFY(!QFile::exists(programFolder + QStringLiteral("/ruleweave.INI")));

        window = openWindow(programFolder);
        QCOMPARE(window->settingsPath(), expected);
        QVERIFY(window->Tab1->isChecked());
        QCOMPARE(window->Conversion.LineType, 3);
        QCOMPARE(window->StatusBar1->panelText(1), QStringLiteral("罫線ﾀｲﾌﾟ３"));
        window.reset();
        QVERIFY(m_messages.isEmpty());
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
        QDir().mkpath(programFolder);
        const QString beside = programFolder + QStringLiteral("/ruleweave.INI");
        if (fileExists) {
            QFile file(beside);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[Attribute]\r\nLineType=2\r\n");
        }
        const QString configHome = m_folder->filePath(QStringLiteral("config"));
        const ScopedEnvironment config("XDG_CONFIG_HOME", configHome);
        std::optional<ReadOnlyFolder> folderGuard;
        if (readOnly) {
            folderGuard.emplace(programFolder);
        }

        auto window = openWindow(programFolder);
        QCOMPARE(window->settingsPath(), beside);
        QCOMPARE(window->Conversion.LineType, fileExists ? 2 : 1);
        window->Conversion.LineType = 4;
        window.reset();

        QVERIFY(m_messages.isEmpty());
        QVERIFY(!QFile::exists(configHome));
        QFile file(beside);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("LineType=4"));
    }

private:
    std::unique_ptr<TF_Main> openWindow(const QString& programFolder) {
        TF_Main::Options options;
        options.makeBrowser = [](QWidget* parent) { return new ScriptedBrowser(parent); };
        options.executablePath = programFolder + QStringLiteral("/ruleweave");
        return std::make_unique<TF_Main>(options);
    }

    std::unique_ptr<QTemporaryDir> m_folder;
    QStringList m_messages;
};

}  // namespace ruleweave::test

int main(int argc, char** argv) {
    using namespace ruleweave::test;
    // Root may write into any folder: the read-only program folder needs an
    // ordinary user, so the tests run as "nobody" when started as root.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
        std::perror("cannot run as an ordinary user");
    }
    QApplication application(argc, argv);
    SettingsLocationTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "settings_location_test.moc"
