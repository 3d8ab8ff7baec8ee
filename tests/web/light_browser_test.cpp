// The pane with the light viewer, the program's own browser for its built-in
// page: the pane's rules with the events the viewer raises itself, the
// page's colours, the pane's menu and links, and a start that loads no
// browser engine.
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPalette>
#include <QProcess>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSplitter>
#include <QSplitterHandle>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QtTest>

#include "platform/image_list.h"
#include "platform/memo.h"
#include "platform/timer.h"
#include "tests/support/pane_fixture.h"
#include "web/deferred_browser.h"
#include "web/info_page.h"
#include "web/light_browser.h"
#include "web/pane_browser.h"

namespace ruleweave::test {

namespace {

const QString kBuiltInTitle = QStringLiteral("ruleweave について");

BrowserControl* lightBrowser(QWidget* parent) {
    return new LightBrowser(parent);
}

// The main window with the light viewer in its pane, and what the viewer
// reported.
struct LightPane : PaneFixture {
    QSignalSpy begins;
    QSignalSpy completes;

    explicit LightPane(TF_Main::BrowserFactory makeBrowser = &lightBrowser)
        : PaneFixture({}, std::move(makeBrowser)),
          begins(window->CppWebBrowser1, &BrowserControl::DownloadBegin),
          completes(window->CppWebBrowser1, &BrowserControl::DownloadComplete) {}

    // The viewer is the pane, or stands in it for the browser engine.
    QTextBrowser* view() const {
        QWidget* shown = window->CppWebBrowser1->widget();
        auto* own = qobject_cast<QTextBrowser*>(shown);
        return own ? own : shown->findChild<QTextBrowser*>();
    }
    QString title() const { return view() ? view()->documentTitle() : QString(); }
    int backPicture() const { return window->ToolButton1->ImageIndex(); }
    int forwardPicture() const { return window->ToolButton2->ImageIndex(); }

    // The pane's context menu as the user opens it, with the pointer at the
    // top left of the page.
    QMenu* openContextMenu() const {
        QWidget* page = view()->viewport();
        const QPoint at(10, 10);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, page->mapToGlobal(at));
        QApplication::sendEvent(page, &event);
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }
};

QStringList captions(const QMenu& menu) {
    QStringList texts;
    for (const QAction* item : menu.actions()) {
        if (!item->isSeparator()) {
            texts.append(item->text() + (item->isEnabled() ? QString() : QStringLiteral(" (off)")));
        }
    }
    return texts;
}

QAction* item(const QMenu& menu, const QString& caption) {
    for (QAction* candidate : menu.actions()) {
        if (candidate->text() == caption) {
            return candidate;
        }
    }
    return nullptr;
}

// Libraries this process has loaded whose file name holds `part`.
QStringList loadedLibraries(const QString& part) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) {
        return {QStringLiteral("/proc/self/maps unreadable")};
    }
    QStringList found;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QString file = QString::fromUtf8(line.mid(line.indexOf('/')));
        if (file.contains(part) && !found.contains(file)) {
            found.append(file);
        }
    }
    return found;
}

// Processes started by any thread of this process.
QStringList childProcesses() {
    QStringList children;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile list(tasks.filePath(task + QStringLiteral("/children")));
        if (list.open(QIODevice::ReadOnly)) {
            children +=
                QString::fromLatin1(list.readAll()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        }
    }
    return children;
}

// Receives the addresses handed to the desktop's browser.
}  // namespace

class LightBrowserTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() {
        setInfoPageUrl({});
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
        }
    }

    // The program's own pane: with no host, no browser engine is loaded and
    // no process started, also once the window has been painted.
    void defaultStartLoadsNoBrowserEngine() {
        LightPane pane(&makePaneBrowser);
        QVERIFY(pane.showActive());
        QVERIFY(QTest::qWaitForWindowExposed(pane.window.get()));
        // Time for anything the first paint would set off.
        QTest::qWait(300);

        // A build with a host has the engine, as it should.
        if (!isBuiltInPage(QUrl(InfoPageUrl()))) {
            QVERIFY(qobject_cast<DeferredBrowser*>(pane.window->CppWebBrowser1));
            return;
        }
        QVERIFY(qobject_cast<LightBrowser*>(pane.window->CppWebBrowser1));
        QCOMPARE(pane.title(), kBuiltInTitle);
        QCOMPARE(loadedLibraries(QStringLiteral("WebEngine")), QStringList());
        QCOMPARE(childProcesses(), QStringList());
    }

    // The engine's plugin cannot be loaded (or Qt WebEngine is missing): the
    // pane shows the built-in page in the light viewer, and the program runs.
    void withoutTheEngineTheLightViewerStandsIn() {
        setInfoPageUrl(QStringLiteral("https://127.0.0.1:9/works/ruleweave/ruleweave000.htm"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no browser engine")));
        LightPane pane([](QWidget* parent) {
            return new DeferredBrowser(parent, QStringLiteral("/nonexistent/ruleweave_browser.so"));
        });

        QVERIFY(pane.showActive());

        QTRY_COMPARE(pane.title(), kBuiltInTitle);
        QVERIFY(pane.completes.count() >= 1);
        QVERIFY(pane.window->Timer1->isRunning());
    }

    void activationShowsTheBuiltInPage() {
        LightPane pane;
        QCOMPARE(pane.begins.count(), 0);

        QVERIFY(pane.showActive());

        QCOMPARE(pane.title(), kBuiltInTitle);
        QVERIFY(isBuiltInPage(pane.view()->source()));
        QCOMPARE(pane.begins.count(), 1);
        QCOMPARE(pane.completes.count(), 1);
        // One page, so nothing to go back or forward to.
        QCOMPARE(pane.backPicture(), 1);
        QCOMPARE(pane.forwardPicture(), 3);
        QCOMPARE(pane.window->Timer1->Interval(), 300000);
        QVERIFY(pane.window->Timer1->isRunning());
    }

    // Any other address, a host's page above all, shows the built-in page.
    void anyAddressShowsTheBuiltInPage() {
        setInfoPageUrl(QStringLiteral("https://127.0.0.1:9/works/ruleweave/ruleweave000.htm"));
        LightPane pane;
        QVERIFY(pane.showActive());

        QCOMPARE(pane.title(), kBuiltInTitle);
        QVERIFY(isBuiltInPage(pane.view()->source()));
        QCOMPARE(HomeUrl, QStringLiteral("https://127.0.0.1:9/works/ruleweave/ruleweave000.htm"));
    }

    void toolbarButtons_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("loads");
        QTest::newRow("back: no earlier page") << 1 << 0;
        QTest::newRow("forward: no later page") << 2 << 0;
        QTest::newRow("reload") << 3 << 1;
        QTest::newRow("home") << 4 << 1;
    }
    void toolbarButtons() {
        QFETCH(int, button);
        QFETCH(int, loads);
        LightPane pane;
        QVERIFY(pane.showActive());
        pane.view()->verticalScrollBar()->setValue(40);
        const int before = pane.begins.count();
        ImageToolButton* buttons[] = {pane.window->ToolButton1, pane.window->ToolButton2,
                                      pane.window->ToolButton3, pane.window->ToolButton4};

        QTest::mouseClick(buttons[button - 1], Qt::LeftButton);

        QCOMPARE(pane.begins.count(), before + loads);
        QCOMPARE(pane.completes.count(), before + loads);
        QCOMPARE(pane.title(), kBuiltInTitle);
        // The page loaded again shows its top; a move to nowhere leaves it.
        QCOMPARE(pane.view()->verticalScrollBar()->value(), loads ? 0 : 40);
        QCOMPARE(pane.backPicture(), 1);
        QCOMPARE(pane.forwardPicture(), 3);
    }

    // The timer reloads the page, and the reload's end starts the next five
    // minutes.
    void refreshTimerReloads() {
        LightPane pane;
        QVERIFY(pane.showActive());
        Timer& timer = *pane.window->Timer1;
        timer.setInterval(10);

        QTRY_VERIFY(pane.begins.count() >= 2);
        QCOMPARE(pane.completes.count(), pane.begins.count());
        QCOMPARE(timer.Interval(), 300000);
        QVERIFY(timer.isRunning());
    }

    // Clicking into the page stops the refresh timer, the context menu
    // leaves it stopped, and moving on to the text area starts it again.
    void focusInThePaneHoldsTheRefresh() {
        LightPane pane;
        QVERIFY(pane.showActive());
        QTRY_VERIFY(pane.window->Memo1->hasFocus());
        QVERIFY(pane.window->Timer1->isRunning());

        QTest::mouseClick(pane.view()->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
        QTRY_VERIFY(pane.view()->hasFocus());
        QVERIFY(!pane.window->Timer1->isRunning());
        QMenu* menu = pane.openContextMenu();
        QVERIFY(menu);
        menu->close();
        QVERIFY(!pane.window->Timer1->isRunning());

        pane.window->Memo1->setFocus();
        QTRY_VERIFY(pane.window->Timer1->isRunning());
        QCOMPARE(pane.window->Timer1->Interval(), 300000);
    }

    // F1 twice with the real viewer: its sizes bend to the pane's rules, and
    // restored, the pane shows the summary at the top of the page again.
    void helpEnlargesAndRestoresFromTheTop() {
        LightPane pane;
        QVERIFY(pane.showActive());
        QVERIFY(pane.layOut(90, 400));
        QScrollBar& scroll = *pane.view()->verticalScrollBar();

        QTest::keyClick(pane.window.get(), Qt::Key_F1);
        QCOMPARE(pane.window->paneHeight(), 460);
        QCOMPARE(pane.textHeight(), 30);
        // The user reads on down the help.
        QTRY_VERIFY(scroll.maximum() > 0);
        scroll.setValue(scroll.maximum());

        QTest::keyClick(pane.window.get(), Qt::Key_F1);
        QCOMPARE(pane.window->paneHeight(), 90);
        QCOMPARE(pane.textHeight(), 400);
        QCOMPARE(scroll.value(), 0);
    }

    void draggingTheSplitterBelowTheNormalHeight() {
        LightPane pane;
        QVERIFY(pane.showActive());
        QVERIFY(pane.layOut(150, 300));
        QSplitterHandle* handle = pane.window->Splitter1->handle(1);
        const QPoint grip(handle->width() / 2, 1);
        const QPoint to = grip + QPoint(0, 40 - handle->y());

        QTest::mousePress(handle, Qt::LeftButton, {}, grip);
        QTest::mouseMove(handle, to);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, to);

        QCOMPARE(pane.window->paneHeight(), 89);
        QSignalSpy snapBack(pane.window->Timer2, &Timer::OnTimer);
        QVERIFY(snapBack.wait());
        QCOMPARE(pane.window->paneHeight(), 90);
        QCOMPARE(pane.textHeight(), 360);
    }

    // The page takes the window's colours, light or dark: the background
    // where nothing is written, and the text of the summary.
    void pageTakesThePalettesColours_data() {
        QTest::addColumn<QColor>("window");
        QTest::addColumn<QColor>("text");
        QTest::newRow("light") << QColor(0xef, 0xef, 0xef) << QColor(0x1b, 0x1b, 0x1b);
        QTest::newRow("dark") << QColor(0x20, 0x22, 0x24) << QColor(0xee, 0xee, 0xec);
    }
    void pageTakesThePalettesColours() {
        QFETCH(QColor, window);
        QFETCH(QColor, text);
        const QPalette original = QApplication::palette();
        QPalette palette = original;
        palette.setColor(QPalette::Window, window);
        palette.setColor(QPalette::WindowText, text);
        QApplication::setPalette(palette);
        LightPane pane;
        const bool shown = pane.showActive();
        const QImage page = pane.view()->viewport()->grab().toImage();
        const QTextCharFormat summary =
            pane.view()->document()->begin().begin().fragment().charFormat();
        QApplication::setPalette(original);
        QVERIFY(shown);

        QCOMPARE(page.pixelColor(page.width() - 3, 3), window);
        QCOMPARE(page.pixelColor(page.width() - 3, page.height() - 3), window);
        QCOMPARE(summary.foreground().color(), text);
    }

    // 戻る, 進む and 再読み込み, and コピー where text is selected; nothing
    // of a web browser's own.
    void contextMenu() {
        LightPane pane;
        QVERIFY(pane.showActive());

        QMenu* menu = pane.openContextMenu();
        QVERIFY(menu);
        QCOMPARE(captions(*menu),
                 QStringList({QStringLiteral("戻る (off)"), QStringLiteral("進む (off)"),
                              QStringLiteral("再読み込み")}));
        const int before = pane.begins.count();
        item(*menu, QStringLiteral("再読み込み"))->trigger();
        QCOMPARE(pane.begins.count(), before + 1);
        menu->close();

        QTextCursor selection(pane.view()->document());
        selection.movePosition(QTextCursor::EndOfWord, QTextCursor::KeepAnchor);
        pane.view()->setTextCursor(selection);
        menu = pane.openContextMenu();
        QVERIFY(menu);
        QCOMPARE(captions(*menu),
                 QStringList({QStringLiteral("戻る (off)"), QStringLiteral("進む (off)"),
                              QStringLiteral("再読み込み"), QStringLiteral("コピー")}));
        QApplication::clipboard()->clear();
        item(*menu, QStringLiteral("コピー"))->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("ruleweave"));
    }

    // A link to the web goes to the desktop's browser, through xdg-open,
    // and the pane stays; where xdg-open reports that no browser took it
    // (as it does with none installed), or there is no opener at all, a
    // message box shows the address.
    void webLinkOpensInTheDesktopsBrowser_data() {
        QTest::addColumn<QString>("opener");
        QTest::addColumn<bool>("opened");
        QTest::newRow("browser opens") << QStringLiteral("exit 0") << true;
        QTest::newRow("no browser") << QStringLiteral("exit 3") << false;
        QTest::newRow("no opener") << QString() << false;
    }
    void webLinkOpensInTheDesktopsBrowser() {
        QFETCH(QString, opener);
        QFETCH(bool, opened);
        QTemporaryDir bin;
        const QString asked = bin.filePath(QStringLiteral("asked"));
        if (!opener.isEmpty()) {
            QFile script(bin.filePath(QStringLiteral("xdg-open")));
            QVERIFY(script.open(QIODevice::WriteOnly));
            script.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\n%2\n")
                             .arg(asked, opener)
                             .toUtf8());
            script.close();
            script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
        }
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin.path()));
        qunsetenv("BROWSER");

        LightPane pane;
        QVERIFY(pane.showActive());
        QTest::keyClick(pane.window.get(), Qt::Key_F1);
        QTextBrowser& view = *pane.view();
        QTextCursor link;
        QString href;
        for (QTextBlock block = view.document()->begin(); block.isValid() && link.isNull();
             block = block.next()) {
            for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
                href = fragment.fragment().charFormat().anchorHref();
                if (href.startsWith(QStringLiteral("https:"))) {
                    link = QTextCursor(view.document());
                    link.setPosition(fragment.fragment().position() + 1);
                    break;
                }
            }
        }
        QVERIFY2(!link.isNull(), "the page has a link to the web");
        view.setTextCursor(link);
        view.ensureCursorVisible();
        const QPoint onLink = view.cursorRect(link).center();
        const int before = pane.begins.count();

        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, onLink);
        if (!opener.isEmpty()) {
            QTRY_VERIFY(QFile::exists(asked));
        }
        // The opener has ended, and what it reported has been heard.
        QTRY_VERIFY(pane.window->findChildren<QProcess*>().isEmpty());
        qputenv("PATH", path);

        if (!opener.isEmpty()) {
            QCOMPARE(WindowFixture::readFile(asked), href.toUtf8());
        }
        if (opened) {
            QCOMPARE(pane.messages, QStringList());
        } else {
            QCOMPARE(pane.messages.size(), 1);
            QVERIFY2(pane.messages.first().endsWith(QStringLiteral("\n\n") + href),
                     qPrintable(pane.messages.first()));
            QVERIFY(
                pane.messages.first().startsWith(QStringLiteral("ブラウザーを開けませんでした。")));
        }
        QCOMPARE(pane.begins.count(), before);
        QVERIFY(isBuiltInPage(view.source()));
    }
};

}  // namespace ruleweave::test

QTEST_MAIN(ruleweave::test::LightBrowserTest)
#include "light_browser_test.moc"
