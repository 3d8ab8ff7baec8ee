#pragma once

// A main window for tests: settings in a temporary folder, a scripted
// browser (or the one `makeBrowser` makes), and message boxes and dialogs
// answered by the test. The window starts as in a fresh program, and every
// answer the test installs ends with the fixture.

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QList>
#include <QMenu>
#include <QMimeData>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "platform/message_box.h"
#include "platform/modal_dialogs.h"
#include "platform/modal_run.h"
#include "platform/screen_cursor.h"
#include "ui/U_ruleweave.h"
#include "web/browser_control.h"
#include "web/info_page.h"

namespace ruleweave::test {

// Records what the window asks of its browser; the test raises the
// browser's events by emitting its signals.
class ScriptedBrowser : public BrowserControl {
public:
    explicit ScriptedBrowser(QWidget* parent)
        : BrowserControl(parent), m_view(new QWidget(parent)) {
        m_view->setFocusPolicy(Qt::StrongFocus);
    }

    QWidget* widget() override { return m_view; }
    void Navigate(const QString& url) override { calls.append(QStringLiteral("Navigate ") + url); }
    void GoBack() override { calls.append(QStringLiteral("GoBack")); }
    void GoForward() override { calls.append(QStringLiteral("GoForward")); }
    void Refresh() override { calls.append(QStringLiteral("Refresh")); }
    void scrollToTop() override { calls.append(QStringLiteral("scrollToTop")); }

    QStringList calls;

private:
    QWidget* m_view;
};

struct WindowFixture {
    QTemporaryDir folder;
    // The scripted browser; null where the test made another.
    ScriptedBrowser* browser = nullptr;
    std::unique_ptr<TF_Main> window;
    // Every message box shown, whole (text, buttons, icon), and its text alone.
    QList<MessageBox::Request> requests;
    QStringList messages;
    // Called for each message box before it is answered.
    std::function<void(const MessageBox::Request&)> onMessage;
    MessageBox::Result answer = MessageBox::Result::Ok;

    // `settings`, when given, is the settings file the window starts with;
    // `makeBrowser`, when given, makes its browser; `adjust` changes the
    // window's other options before it is made.
    explicit WindowFixture(const QByteArray& settings = {},
                           TF_Main::BrowserFactory makeBrowser = {},
                           const std::function<void(TF_Main::Options&)>& adjust = {}) {
        HomeUrl.clear();
        ScreenCursor::set(ScreenCursor::Shape::Default);
        MessageBox::setResponder([this](const MessageBox::Request& request) {
            requests.append(request);
            messages.append(request.text);
            if (onMessage) {
                onMessage(request);
            }
            return answer;
        });
        TF_Main::Options options;
        options.makeBrowser = makeBrowser ? std::move(makeBrowser) : [this](QWidget* parent) {
            browser = new ScriptedBrowser(parent);
            return browser;
        };
        options.settingsPath = folder.filePath(QStringLiteral("ruleweave.INI"));
        if (!settings.isEmpty()) {
            writeFile(QStringLiteral("ruleweave.INI"), settings);
        }
        if (adjust) {
            adjust(options);
        }
        window = std::make_unique<TF_Main>(options);
        F_Main = window.get();
    }

    ~WindowFixture() {
        window.reset();
        F_Main = nullptr;
        MessageBox::setResponder({});
        OpenDialog::setResponder({});
        SaveDialog::setResponder({});
        FontDialog::setResponder({});
        ModalRun::setResponder({});
    }

    QString path(const QString& name) const { return folder.filePath(name); }

    QString writeFile(const QString& name, const QByteArray& bytes) const {
        QFile file(path(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return file.fileName();
    }

    static QByteArray readFile(const QString& path) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

    // A file of tests/data.
    static QByteArray testData(const QString& name) {
        return readFile(qEnvironmentVariable("RULEWEAVE_TEST_DATA") + '/' + name);
    }

    // Puts `bytes` on the clipboard as plain text, as another program would.
    static void putOnClipboard(const QByteArray& bytes) {
        auto* data = new QMimeData;
        data->setData(QStringLiteral("text/plain"), bytes);
        QGuiApplication::clipboard()->setMimeData(data);
    }

    // Chooses the 文字コード item captioned `caption`, its access key aside.
    void chooseEncoding(const QString& caption) const {
        for (QAction* item : window->Encoding1->actions()) {
            if (item->text().section(QStringLiteral("(&"), 0, 0) == caption) {
                item->trigger();
            }
        }
    }

    // Open with the open dialog answering `chosen`.
    void open(const QString& chosen) {
        OpenDialog::setResponder(
            [chosen](const QString&) { return std::optional<QString>(chosen); });
        window->N1Click();
    }

    void save(const QString& chosen) {
        SaveDialog::setResponder(
            [chosen](const QString&) { return std::optional<QString>(chosen); });
        window->N3Click();
    }
};

}  // namespace ruleweave::test
