/*
 * Builds a TF_Main whose settings path and browser are the test's own, and publishes it through
 * the global F_Main. Message boxes and file dialogs are answered by callbacks set on their
 * classes, not on one window, so two fixtures alive at once would overwrite each other's.
 * Destroying the fixture clears these callbacks and F_Main.
 */
#pragma once

// A main window for tests: settings in a temporary folder, a browser that
// loads nothing, and message boxes and file dialogs answered by the test.

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>
#include <optional>

#include "platform/message_box.h"
#include "platform/modal_dialogs.h"
#include "ui/U_ruleweave.h"
#include "web/browser_control.h"

namespace ruleweave::testing {

class QuietBrowser : public BrowserControl {
public:
    // The view is a child of the given parent, which deletes it.
    explicit QuietBrowser(QWidget* parent) : BrowserControl(parent), m_view(new QWidget(parent)) {}
    QWidget* widget() override { return m_view; }
    void Navigate(const QString& url) override { navigated.append(url); }
    void GoBack() override {}
    void GoForward() override {}
    void Refresh() override {}

    QStringList navigated;

private:
    QWidget* m_view;
};

struct WindowFixture {
    QTemporaryDir folder;
    std::unique_ptr<TF_Main> window;
    QStringList messages;
    // Called for each message box before it is answered.
    std::function<void(const MessageBox::Request&)> onMessage;
    MessageBox::Result answer = MessageBox::Result::Ok;

    WindowFixture() {
        MessageBox::setResponder([this](const MessageBox::Request& request) {
            messages.append(request.text);
            if (onMessage) {
                onMessage(request);
            }
            // Read after onMessage has run, so the hook can still change the answer to this very
            // box.
            return answer;
        });
        TF_Main::Options options;
        options.makeBrowser = [](QWidget* parent) { return new QuietBrowser(parent); };
        options.settingsPath = folder.filePath(QStringLiteral("ruleweave.INI"));
        window = std::make_unique<TF_Main>(options);
        F_Main = window.get();
    }

    ~WindowFixture() {
        // The window goes first, while the message responder and the members it uses are still
        // alive; left to member destruction, messages and answer would go before the window.
        window.reset();
        F_Main = nullptr;
        MessageBox::setResponder({});
        OpenDialog::setResponder({});
        SaveDialog::setResponder({});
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

    // Open with the open dialog answering `chosen`.
    void open(const QString& chosen) {
        // Captured by value, as the responder stays set after this call and answers later open
        // dialogs too. An empty path still counts as a choice, not as Cancel.
        OpenDialog::setResponder([chosen](const QString&) { return std::optional<QString>(chosen); });
        window->N1Click();
    }

    void save(const QString& chosen) {
        SaveDialog::setResponder([chosen](const QString&) { return std::optional<QString>(chosen); });
        window->N3Click();
    }
};

}  // namespace ruleweave::testing
