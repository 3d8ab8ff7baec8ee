// The pane with the real embedded browser, loading pages from a server on
// 127.0.0.1 that the test starts itself.
#include <QApplication>
#include <QMenu>
#include <QPalette>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

#include <memory>

#include "platform/image_list.h"
#include "platform/memo.h"
#include "platform/timer.h"
#include "tests/support/loopback_http_server.h"
#include "ui/U_ruleweave.h"
#include "web/browser_control.h"
#include "web/deferred_browser.h"
#include "web/info_page.h"

namespace ruleweave::test {

namespace {

// Chromium starts slowly on a loaded machine.
constexpr int kLoadTimeout = 30000;
// A switch of the user's own that must survive next to the program's.
const QByteArray kUsersFlag = "--disable-gpu";

const QString kInfoPath = QStringLiteral("/works/ruleweave/ruleweave000.htm");
const QString kBuiltInTitle = QStringLiteral("ruleweave について");

// Each page but the last is covered by a link to the next. A page takes
// its title once it has been drawn, when the browser takes clicks on it.
QByteArray page(const QByteArray& title, const QByteArray& next = {}) {
    const QByteArray link =
        next.isEmpty() ? QByteArray()
                       : "<a href='" + next + "' style='display:block;height:300px'>next</a>";
    return "<title>loading</title><script>requestAnimationFrame(() => requestAnimationFrame(() => "
           "{ document.title = '" +
           title + "'; }));</script>" + link;
}

// An address on this machine where no server listens.
QString unreachablePage() {
    return QStringLiteral("http://127.0.0.1:%1%2")
        .arg(LoopbackHttpServer::unusedPort())
        .arg(kInfoPath);
}

const QMap<QString, QByteArray> kPages = {
    {kInfoPath, page("info", "/second.htm")},
    {QStringLiteral("/second.htm"), page("second", "/third.htm")},
    {QStringLiteral("/third.htm"), page("third")},
};

// The real browser in a main window whose settings live in a temporary folder.
struct BrowserWindow {
    QTemporaryDir folder;
    std::unique_ptr<TF_Main> window;
    // The browser's view, made once the window has been painted.
    QWebEngineView* view = nullptr;
    QSignalSpy begins;
    QSignalSpy completes;

    BrowserWindow()
        : window(makeWindow(folder)),
          begins(window->CppWebBrowser1, &BrowserControl::DownloadBegin),
          completes(window->CppWebBrowser1, &BrowserControl::DownloadComplete) {
        F_Main = window.get();
    }
    ~BrowserWindow() { F_Main = nullptr; }

    static std::unique_ptr<TF_Main> makeWindow(const QTemporaryDir& folder) {
        TF_Main::Options options;
        options.settingsPath = folder.filePath(QStringLiteral("ruleweave.INI"));
        options.makeBrowser = [](QWidget* parent) {
            return new DeferredBrowser(parent, QStringLiteral(RULEWEAVE_BROWSER_PLUGIN));
        };
        return std::make_unique<TF_Main>(options);
    }

    [[nodiscard]] bool showActive() {
        window->show();
        if (!QTest::qWaitForWindowActive(window.get())) {
            return false;
        }
        view = QTest::qWaitFor([this] { return !views().isEmpty(); }, kLoadTimeout)
                   ? views().first()
                   : nullptr;
        return view != nullptr;
    }

    // In the order made: the browser's view first.
    QList<QWebEngineView*> views() const {
        return window->CppWebBrowser1->widget()->findChildren<QWebEngineView*>();
    }

    // The view the user sees in the pane.
    QWebEngineView* shown() const {
        for (QWebEngineView* candidate : views()) {
            if (candidate->isVisible()) {
                return candidate;
            }
        }
        return nullptr;
    }

    QString shownTitle() const { return shown() ? shown()->title() : QString(); }

    // The value of a script run on the page shown.
    QString evaluate(const QString& script) const {
        QString value;
        bool done = false;
        shown()->page()->runJavaScript(script, [&](const QVariant& result) {
            value = result.toString();
            done = true;
        });
        QTest::qWaitFor([&done] { return done; }, kLoadTimeout);
        return value;
    }

    // The pane's context menu, opened as the user does, by a right click
    // that the page may take only once it takes input.
    QMenu* openContextMenu() const {
        QWidget* content = shown()->focusProxy() ? shown()->focusProxy() : shown();
        for (int attempt = 0; attempt < 10; ++attempt) {
            QTest::mouseClick(content, Qt::RightButton, {}, QPoint(10, 10));
            if (QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; },
                                2000)) {
                return qobject_cast<QMenu*>(QApplication::activePopupWidget());
            }
        }
        return nullptr;
    }

    // A click of the user: the browser keeps pages that scripts leave
    // without one out of the way back. A click that comes before the page
    // takes input starts nothing and is tried again.
    [[nodiscard]] bool followLink() {
        QWidget* content = view->focusProxy() ? view->focusProxy() : view;
        for (int attempt = 0; attempt < 10; ++attempt) {
            const int started = begins.count();
            QTest::mouseClick(content, Qt::LeftButton, {}, QPoint(10, 10));
            if (QTest::qWaitFor([&] { return begins.count() > started; }, 2000)) {
                return true;
            }
        }
        return false;
    }

    int backPicture() const { return window->ToolButton1->ImageIndex(); }
    int forwardPicture() const { return window->ToolButton2->ImageIndex(); }
};

}  // namespace

class WebEnginePaneTest : public QObject {
    Q_OBJECT

public:
    static void initMain() {
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", kUsersFlag);
        prepareWebEngine(0, nullptr);
    }

private slots:
    void cleanup() { setInfoPageUrl({}); }

    void chromiumSwitchesKeepTheUsersOwn() {
        const QList<QByteArray> flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").split(' ');
        QCOMPARE(flags, QList<QByteArray>({kUsersFlag, "--disable-background-networking",
                                           "--disable-component-update"}));
    }

    void activationLoadsTheInformationPage() {
        LoopbackHttpServer server(kPages);
        QVERIFY(server.listen());
        setInfoPageUrl(server.url(kInfoPath));
        BrowserWindow pane;
        // The browser waits for the window's first paint.
        QVERIFY(pane.views().isEmpty());

        QVERIFY(pane.showActive());

        QTRY_COMPARE_WITH_TIMEOUT(pane.view->title(), QStringLiteral("info"), kLoadTimeout);
        QTRY_VERIFY_WITH_TIMEOUT(pane.completes.count() >= 1, kLoadTimeout);
        QVERIFY(pane.begins.count() >= 1);
        QVERIFY(server.requestedPaths().contains(kInfoPath));
        QCOMPARE(HomeUrl, server.url(kInfoPath));
        // Nothing to go back or forward to yet.
        QCOMPARE(pane.backPicture(), 1);
        QCOMPARE(pane.forwardPicture(), 3);
        QVERIFY(pane.window->Timer1->isRunning());
    }

    // The built-in page over a page that failed takes the window's
    // colours, light or dark.
    void builtInPageFollowsThePalette() {
        const QPalette light = QApplication::palette();
        QPalette dark = light;
        dark.setColor(QPalette::Window, QColor(0x20, 0x22, 0x24));
        dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xec));
        QApplication::setPalette(dark);
        setInfoPageUrl(unreachablePage());
        BrowserWindow pane;
        QVERIFY(pane.showActive());
        QTRY_COMPARE_WITH_TIMEOUT(pane.shownTitle(), kBuiltInTitle, kLoadTimeout);

        const QString colours =
            pane.evaluate(QStringLiteral("const s = getComputedStyle(document.body);"
                                         "s.backgroundColor + ' ' + s.color"));
        QApplication::setPalette(light);

        QCOMPARE(colours, QStringLiteral("rgb(32, 34, 36) rgb(238, 238, 236)"));
    }

    // A page that cannot be reached is covered by the built-in page; the
    // browser's history, home and back keep to their rules underneath.
    void unreachablePageShowsTheBuiltInPage() {
        LoopbackHttpServer server(kPages);
        QVERIFY(server.listen());
        const QString nowhere = unreachablePage();
        setInfoPageUrl(nowhere);
        BrowserWindow pane;

        QVERIFY(pane.showActive());

        QTRY_COMPARE_WITH_TIMEOUT(pane.shownTitle(), kBuiltInTitle, kLoadTimeout);
        QVERIFY(pane.completes.count() >= 1);
        QVERIFY(pane.begins.count() >= 1);
        QCOMPARE(pane.window->Timer1->Interval(), 300000);
        QVERIFY(pane.window->Timer1->isRunning());
        QCOMPARE(pane.view->url(), QUrl(nowhere));

        // A page that loads is shown again.
        setInfoPageUrl(server.url(kInfoPath));
        pane.window->FormActivate();
        QTRY_COMPARE_WITH_TIMEOUT(pane.shownTitle(), QStringLiteral("info"), kLoadTimeout);
        QCOMPARE(pane.shown(), pane.view);
        QTRY_COMPARE(pane.backPicture(), 0);

        // Back is the browser's own: to the page that failed, covered again.
        QTest::mouseClick(pane.window->ToolButton1, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(pane.view->url(), QUrl(nowhere), kLoadTimeout);
        QTRY_COMPARE_WITH_TIMEOUT(pane.shownTitle(), kBuiltInTitle, kLoadTimeout);
        QTRY_COMPARE(pane.forwardPicture(), 2);

        // Home is the page stored at the last activation, which loads.
        QTest::mouseClick(pane.window->ToolButton4, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(pane.shownTitle(), QStringLiteral("info"), kLoadTimeout);
        QCOMPARE(pane.shown(), pane.view);
    }

    void linksBackForwardAndHome() {
        LoopbackHttpServer server(kPages);
        QVERIFY(server.listen());
        setInfoPageUrl(server.url(kInfoPath));
        BrowserWindow pane;
        QVERIFY(pane.showActive());
        QTRY_COMPARE_WITH_TIMEOUT(pane.view->title(), QStringLiteral("info"), kLoadTimeout);

        QVERIFY(pane.followLink());
        QTRY_COMPARE_WITH_TIMEOUT(pane.view->title(), QStringLiteral("second"), kLoadTimeout);
        QVERIFY(pane.followLink());
        QTRY_COMPARE_WITH_TIMEOUT(pane.view->title(), QStringLiteral("third"), kLoadTimeout);
        QTRY_COMPARE(pane.backPicture(), 0);
        QCOMPARE(pane.forwardPicture(), 3);

        QTest::mouseClick(pane.window->ToolButton1, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(pane.view->title(), QStringLiteral("second"), kLoadTimeout);
        QTRY_COMPARE(pane.forwardPicture(), 2);
        QCOMPARE(pane.backPicture(), 0);

        QTest::mouseClick(pane.window->ToolButton2, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(pane.view->title(), QStringLiteral("third"), kLoadTimeout);
        QTRY_COMPARE(pane.forwardPicture(), 3);

        QTest::mouseClick(pane.window->ToolButton4, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(pane.view->url(), QUrl(server.url(kInfoPath)), kLoadTimeout);
        QTRY_COMPARE_WITH_TIMEOUT(pane.view->title(), QStringLiteral("info"), kLoadTimeout);
        QCOMPARE(pane.backPicture(), 0);

        // Any later activation of the window shows the information page again.
        QVERIFY(pane.followLink());
        QTRY_COMPARE_WITH_TIMEOUT(pane.view->title(), QStringLiteral("second"), kLoadTimeout);
        QWidget other;
        other.show();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        pane.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(pane.window.get()));
        QTRY_COMPARE_WITH_TIMEOUT(pane.view->title(), QStringLiteral("info"), kLoadTimeout);
    }

    // The pane's own menu in Japanese, also over a page that failed; the
    // engine's own items (save, view source ...) are not offered.
    void contextMenu() {
        setInfoPageUrl(unreachablePage());
        BrowserWindow pane;
        QVERIFY(pane.showActive());
        QTRY_COMPARE_WITH_TIMEOUT(pane.shownTitle(), kBuiltInTitle, kLoadTimeout);

        QMenu* menu = pane.openContextMenu();
        QVERIFY(menu);
        QStringList captions;
        for (const QAction* item : menu->actions()) {
            if (!item->isSeparator()) {
                captions.append(item->text());
            }
        }
        menu->close();

        QCOMPARE(captions, QStringList({QStringLiteral("戻る"), QStringLiteral("進む"),
                                        QStringLiteral("再読み込み")}));
    }

    // F1 enlarges the pane and the user reads down the page; restored, the
    // pane shows the top of the page again.
    void helpRestoresThePaneAtTheTopOfThePage() {
        LoopbackHttpServer server({{kInfoPath, "<title>tall</title><div style='height:5000px'>"}});
        QVERIFY(server.listen());
        setInfoPageUrl(server.url(kInfoPath));
        BrowserWindow pane;
        QVERIFY(pane.showActive());
        QTRY_COMPARE_WITH_TIMEOUT(pane.view->title(), QStringLiteral("tall"), kLoadTimeout);
        QTest::keyClick(pane.window.get(), Qt::Key_F1);
        QCOMPARE(pane.evaluate(QStringLiteral("window.scrollTo(0, 600); String(window.scrollY)")),
                 QStringLiteral("600"));

        QTest::keyClick(pane.window.get(), Qt::Key_F1);

        QCOMPARE(pane.window->paneHeight(), 90);
        QTRY_COMPARE_WITH_TIMEOUT(pane.evaluate(QStringLiteral("String(window.scrollY)")),
                                  QStringLiteral("0"), kLoadTimeout);
    }

    void focusEnteringAndLeavingThePane() {
        setInfoPageUrl(QStringLiteral("about:blank"));
        BrowserWindow pane;
        QSignalSpy enters(pane.window->CppWebBrowser1, &BrowserControl::Enter);
        QSignalSpy exits(pane.window->CppWebBrowser1, &BrowserControl::Exit);
        QVERIFY(pane.showActive());
        QTRY_VERIFY_WITH_TIMEOUT(pane.completes.count() >= 1, kLoadTimeout);
        pane.window->Memo1->setFocus();
        QTRY_VERIFY(pane.window->Memo1->hasFocus());

        pane.view->setFocus();
        QTRY_COMPARE(enters.count(), 1);
        QVERIFY(!pane.window->Timer1->isRunning());

        pane.window->Memo1->setFocus();
        QTRY_COMPARE(exits.count(), 1);
        QVERIFY(pane.window->Timer1->isRunning());
        QCOMPARE(enters.count(), 1);
    }
};

}  // namespace ruleweave::test

QTEST_MAIN(ruleweave::test::WebEnginePaneTest)
#include "web_engine_pane_test.moc"
