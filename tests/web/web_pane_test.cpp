// The pane's rules against a scripted browser: navigation, toolbar,
// pictures, the refresh timer and the pane's heights.
#include <QApplication>
#include <QFile>
#include <QPalette>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSplitter>
#include <QSplitterHandle>
#include <QToolBar>
#include <QtTest>

#include "platform/image_list.h"
#include "platform/timer.h"
#include "tests/support/pane_fixture.h"
#include "web/info_page.h"

namespace ruleweave::test {

namespace {

// These addresses are only recorded and compared, not loaded. There are two so that a test can
// tell the home page already stored from one set later.
const QString kLocalPage = QStringLiteral("http://127.0.0.1:9/works/ruleweave/ruleweave000.htm");
const QString kOtherPage = QStringLiteral("http://127.0.0.1:9/elsewhere.htm");

// Gives the exact text the scripted browser appends for a navigation, including the single space,
// so expected and recorded calls compare as plain strings.
QString navigateTo(const QString& url) {
    return QStringLiteral("Navigate ") + url;
}

// Raises the browser's events by name.
void raise(BrowserControl& browser, const QString& event) {
    // Qt signals are public members, so the test can emit them from outside the browser as if a
    // page had caused them. An unknown name marks the test as failed, but QFAIL leaves only this
    // helper and the calling test goes on.
    if (event == QLatin1String("begin")) {
        emit browser.DownloadBegin();
    } else if (event == QLatin1String("complete")) {
        emit browser.DownloadComplete();
    } else if (event == QLatin1String("enter")) {
        emit browser.Enter();
    } else if (event == QLatin1String("exit")) {
        emit browser.Exit();
    } else {
        QFAIL(qPrintable(QStringLiteral("unknown event ") + event));
    }
}

using Command = QPair<int, bool>;

}  // namespace

// Qt Test runs the private slots in the order declared, and wraps every test function and every
// data row in init() and cleanup(). Each test builds its own PaneFixture, so recorded calls,
// pictures and timers do not carry over. What does outlive a fixture is the information page's
// address, which those two slots set and reset.
class WebPaneTest : public QObject {
    Q_OBJECT

private slots:
    // A fresh window (the fixture starts it as in a new program) has no home
    // page until it is activated, whatever the tests before it did.
    void homeUrlIsEmptyUntilTheFirstActivation() {
        // init() has just set the local page. Clearing it again makes the activation below choose
        // the address by itself, which is what the two branches check.
        setInfoPageUrl({});
        PaneFixture fixture;
        QVERIFY(HomeUrl.isEmpty());
        QVERIFY(fixture.browser->calls.isEmpty());

        QVERIFY(fixture.showActive());

        const QUrl page(HomeUrl);
        const QString host = QStringLiteral(RULEWEAVE_INFO_HOST);
        // The host is a compile-time definition, so a given build runs only one of these branches.
        if (host.isEmpty()) {
            // Nothing goes to the network: home is the built-in page.
            QVERIFY(isBuiltInPage(page));
            QCOMPARE(page.scheme(), QStringLiteral("qrc"));
        } else {
            QCOMPARE(page.scheme(), QStringLiteral("https"));
            QCOMPARE(page.authority(), host);
            QCOMPARE(page.path(), QStringLiteral("/works/ruleweave/ruleweave000.htm"));
        }
        // One activation must cause exactly one navigation, to the same address that was stored as
        // home.
        QCOMPARE(fixture.browser->calls, QStringList{navigateTo(HomeUrl)});
    }

    // The page is built in, and every colour it names is filled in from the
    // application's palette.
    void builtInPage() {
        QVERIFY(QFile::exists(QStringLiteral(":/ruleweave/info_page.html")));
        QVERIFY(isBuiltInPage(QUrl(builtInPageUrl())));
        QVERIFY(!isBuiltInPage(QUrl(kLocalPage)));
        const QString page = builtInPageHtml();
        QVERIFY(page.contains(QStringLiteral("<title>ruleweave について</title>")));
        // Matches a placeholder left in the page, that is lower-case letters between two percent
        // signs. A CSS length such as 50% does not match, since no letters and second percent sign
        // follow directly. On failure the message shows the first placeholder found.
        const QRegularExpression unfilled(QStringLiteral("%[a-z]+%"));
        QVERIFY2(!page.contains(unfilled), qPrintable(unfilled.match(page).captured()));
        const QPalette palette = QApplication::palette();
        // name() gives a colour as #rrggbb in lower case, so the page has to spell its colours
        // that way: red 32, green 34, blue 36 is #202224.
        QVERIFY(page.contains(palette.color(QPalette::Window).name()));
        QVERIFY(page.contains(palette.color(QPalette::WindowText).name()));
    }

    // Has to run before the window is activated, because activation reads this address. The tests
    // here therefore expect kLocalPage unless they set another one.
    void init() { setInfoPageUrl(kLocalPage); }
    // Runs after a failed test too, so a changed address cannot leak into the next one.
    void cleanup() { setInfoPageUrl({}); }

    void everyActivationNavigatesAgain() {
        PaneFixture fixture;
        QVERIFY(fixture.showActive());
        QCOMPARE(HomeUrl, kLocalPage);

        // The user went elsewhere and another window took the focus.
        QWidget other;
        other.show();
        // The other window must really be active before the focus is handed back. Otherwise the
        // fixture's window might never lose its activation, and no second one would occur.
        QVERIFY(QTest::qWaitForWindowActive(&other));
        fixture.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(fixture.window.get()));

        // The address is the same both times, so the second entry shows that activation navigates
        // even when home has not changed.
        QCOMPARE(fixture.browser->calls,
                 QStringList({navigateTo(kLocalPage), navigateTo(kLocalPage)}));
    }

    // The button column counts from 1 like the ToolButton names, and the test subtracts 1 to index
    // its array: row "home" has 4, which picks buttons[3], ToolButton4.
    void toolbarButtons_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("call");
        QTest::newRow("back") << 1 << "GoBack";
        QTest::newRow("forward") << 2 << "GoForward";
        QTest::newRow("reload") << 3 << "Refresh";
        QTest::newRow("home") << 4 << navigateTo(kLocalPage);
    }
    void toolbarButtons() {
        QFETCH(int, button);
        QFETCH(QString, call);
        PaneFixture fixture;
        QVERIFY(fixture.showActive());
        // Activation has already recorded a navigation. Dropping it lets the final comparison
        // prove that the click caused one call and no other.
        fixture.browser->calls.clear();
        TF_Main& window = *fixture.window;
        ImageToolButton* buttons[] = {window.ToolButton1, window.ToolButton2, window.ToolButton3,
                                      window.ToolButton4};

        QTest::mouseClick(buttons[button - 1], Qt::LeftButton);

        QCOMPARE(fixture.browser->calls, QStringList{call});
    }

    // Home goes to the page stored at the last activation, not to whatever
    // the information page's address has become since.
    void homeGoesToThePageStoredAtActivation() {
        PaneFixture fixture;
        QVERIFY(fixture.showActive());
        setInfoPageUrl(kOtherPage);
        fixture.browser->calls.clear();

        fixture.window->ToolButton4Click();
        QCOMPARE(fixture.browser->calls, QStringList{navigateTo(kLocalPage)});

        // Activation both navigates to the current address and stores it as home, so the next home
        // click goes to kOtherPage.
        fixture.window->FormActivate();
        fixture.window->ToolButton4Click();
        // In order: home before the new activation, the activation itself, then home after it.
        QCOMPARE(
            fixture.browser->calls,
            QStringList({navigateTo(kLocalPage), navigateTo(kOtherPage), navigateTo(kOtherPage)}));
    }

    // A command is a number and whether it is available: 2 is back and 1 is forward. The back
    // button shows picture 0 when available and 1 when not, the forward button 2 and 3. Thus {2,
    // false}, {1, false} ends in 1 and 3. Any other number, including -1, must leave both pictures
    // as they were.
    void pictures_data() {
        QTest::addColumn<QList<Command>>("changes");
        QTest::addColumn<int>("backPicture");
        QTest::addColumn<int>("forwardPicture");
        QTest::newRow("as created") << QList<Command>{} << 0 << 2;
        QTest::newRow("back unavailable") << QList<Command>{{2, false}} << 1 << 2;
        QTest::newRow("back available again") << QList<Command>{{2, false}, {2, true}} << 0 << 2;
        QTest::newRow("forward unavailable") << QList<Command>{{1, false}} << 0 << 3;
        QTest::newRow("forward available again") << QList<Command>{{1, false}, {1, true}} << 0 << 2;
        QTest::newRow("both unavailable") << QList<Command>{{2, false}, {1, false}} << 1 << 3;
        QTest::newRow("general update changes nothing")
            << QList<Command>{{2, false}, {1, false}, {-1, true}} << 1 << 3;
        QTest::newRow("general update, disabled") << QList<Command>{{-1, false}} << 0 << 2;
        QTest::newRow("other commands change nothing")
            << QList<Command>{{2, false}, {0, true}, {3, true}, {4, false}} << 1 << 2;
    }
    void pictures() {
        QFETCH(QList<Command>, changes);
        QFETCH(int, backPicture);
        QFETCH(int, forwardPicture);
        PaneFixture fixture;

        // The window is never shown here, so no activation navigates. The pictures are compared
        // without waiting, so the window has to react while the signal is being emitted.
        for (const Command& change : changes) {
            emit fixture.browser->CommandStateChange(change.first, change.second);
        }

        const TF_Main& window = *fixture.window;
        QCOMPARE(window.ToolButton1->ImageIndex(), backPicture);
        QCOMPARE(window.ToolButton2->ImageIndex(), forwardPicture);
        // A greyed picture is all: the buttons stay clickable.
        QVERIFY(window.ToolButton1->isEnabled());
        QVERIFY(window.ToolButton2->isEnabled());
    }

    void backWithNoEarlierPageChangesNoPicture() {
        PaneFixture fixture;
        QVERIFY(fixture.showActive());
        emit fixture.browser->CommandStateChange(BrowserControl::kBack, false);

        // An unavailable back button still passes the click on to the browser. The picture follows
        // CommandStateChange alone, so it stays at 1 after the click.
        QTest::mouseClick(fixture.window->ToolButton1, Qt::LeftButton);

        // Only the last call is compared, because the activation's navigation comes before it in
        // the list.
        QCOMPARE(fixture.browser->calls.last(), QStringLiteral("GoBack"));
        QCOMPARE(fixture.window->ToolButton1->ImageIndex(), 1);
    }

    // The last event alone decides: "begin" and "enter" stop the timer and set its interval to 0,
    // "complete" and "exit" set 300000 ms and start it. Nothing is counted or nested, so begin,
    // enter, exit leaves the timer running although the download has not completed.
    void refreshTimer_data() {
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<int>("interval");
        QTest::addColumn<bool>("running");
        QTest::newRow("as created") << QStringList{} << 300000 << true;
        QTest::newRow("download begins") << QStringList{"begin"} << 0 << false;
        QTest::newRow("download completes") << QStringList{"begin", "complete"} << 300000 << true;
        QTest::newRow("focus enters") << QStringList{"enter"} << 0 << false;
        QTest::newRow("focus leaves") << QStringList{"enter", "exit"} << 300000 << true;
        QTest::newRow("download completes while focused")
            << QStringList{"enter", "begin", "complete"} << 300000 << true;
        QTest::newRow("focus enters during a download")
            << QStringList{"begin", "enter"} << 0 << false;
        QTest::newRow("download begins after focus left")
            << QStringList{"enter", "exit", "begin"} << 0 << false;
        QTest::newRow("focus leaves during a download")
            << QStringList{"begin", "enter", "exit"} << 300000 << true;
    }
    void refreshTimer() {
        QFETCH(QStringList, events);
        QFETCH(int, interval);
        QFETCH(bool, running);
        PaneFixture fixture;

        for (const QString& event : events) {
            raise(*fixture.browser, event);
        }

        QCOMPARE(fixture.window->Timer1->Interval(), interval);
        QCOMPARE(fixture.window->Timer1->Enabled(), running);
        QCOMPARE(fixture.window->Timer1->isRunning(), running);
    }

    // Re-arming a running timer keeps its countdown; arming a stopped one
    // starts a fresh five minutes.
    void refreshCountdownRestartsOnlyFromStopped() {
        PaneFixture fixture;
        const Timer& timer = *fixture.window->Timer1;
        // Waits until more than 200 ms of the 300000 have passed. From then on a restarted
        // countdown, which jumps back to about 300000, can be told from one that went on.
        QTRY_VERIFY(timer.remainingTime() < 299800);

        // Both events arm the timer while it already runs, so the remaining time must stay below
        // the mark.
        raise(*fixture.browser, "complete");
        raise(*fixture.browser, "exit");
        QVERIFY(timer.remainingTime() < 299800);

        // "begin" stops the timer first, so "complete" starts a full countdown and the remaining
        // time rises above the mark.
        raise(*fixture.browser, "begin");
        raise(*fixture.browser, "complete");
        QVERIFY(timer.remainingTime() > 299800);
    }

    void refreshTimerReloadsAndKeepsRunning() {
        PaneFixture fixture;
        Timer& timer = *fixture.window->Timer1;
        // Cuts the five minutes to 10 ms so that several ticks fit into the time QTRY_VERIFY
        // waits. Two reloads are needed, as a timer that stopped after its first tick would still
        // give one.
        timer.setInterval(10);

        QTRY_VERIFY(fixture.browser->calls.count(QStringLiteral("Refresh")) >= 2);
        QVERIFY(timer.isRunning());
    }

    // Each drag starts from a pane of 150. Below 90 the pane stops at 89 at once and Timer2 then
    // brings it to 90: 40 gives 89, then 90. From 90 upwards the dragged height stays and Timer2
    // is not started.
    void draggingTheSplitter_data() {
        QTest::addColumn<int>("draggedTo");
        QTest::addColumn<int>("atOnce");
        QTest::addColumn<bool>("snapsBack");
        QTest::newRow("40") << 40 << 89 << true;
        QTest::newRow("89") << 89 << 89 << true;
        QTest::newRow("90") << 90 << 90 << false;
        QTest::newRow("200") << 200 << 200 << false;
    }
    void draggingTheSplitter() {
        QFETCH(int, draggedTo);
        QFETCH(int, atOnce);
        QFETCH(bool, snapsBack);
        PaneFixture fixture;
        QVERIFY(fixture.showActive());
        TF_Main& window = *fixture.window;
        window.setPaneHeight(150);
        // The pane and the text area share this height, so whatever one loses the other must gain,
        // both after the drag and after the snap back.
        const int total = window.paneHeight() + fixture.textHeight();
        // Handle 0 of a QSplitter is always hidden; handle 1 lies between the first and second
        // widgets.
        QSplitterHandle* handle = window.Splitter1->handle(1);
        const QPoint grip(handle->width() / 2, 1);
        const int handleTop = handle->y();

        QTest::mousePress(handle, Qt::LeftButton, {}, grip);
        // Positions are relative to the handle, so the move is the distance from its present top
        // to the wanted one: from 150 to 40 it is -110.
        QTest::mouseMove(handle, grip + QPoint(0, draggedTo - handleTop));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(0, draggedTo - handleTop));

        QCOMPARE(window.paneHeight(), atOnce);
        QCOMPARE(window.Timer2->isRunning(), snapsBack);
        if (snapsBack) {
            // No events are processed between the release and this line, so the spy is in place
            // before the timer can fire; wait() then runs the event loop.
            QSignalSpy snapBack(window.Timer2, &Timer::OnTimer);
            QVERIFY(snapBack.wait());
            QCOMPARE(window.paneHeight(), 90);
            QVERIFY(!window.Timer2->isRunning());
        }
        QCOMPARE(fixture.textHeight(), total - window.paneHeight());
    }

    // With a text area of 50 or more, help shrinks it to 30 and gives the rest to the pane: 90 +
    // 400 = 490, so the pane gets 460. Below 50 the pane goes back to 90 instead: 200 + 49 = 249
    // leaves 159 for the text. The rows with 50 and 49 pin this limit.
    void help_data() {
        QTest::addColumn<int>("pane");
        QTest::addColumn<int>("text");
        QTest::addColumn<int>("paneAfter");
        QTest::newRow("400 px text area") << 90 << 400 << 460;
        QTest::newRow("text area of exactly 50") << 90 << 50 << 110;
        QTest::newRow("enlarged pane dragged smaller") << 300 << 190 << 460;
        QTest::newRow("text area of 49") << 200 << 49 << 90;
        QTest::newRow("text area of 30") << 460 << 30 << 90;
    }
    void help() {
        QFETCH(int, pane);
        QFETCH(int, text);
        QFETCH(int, paneAfter);
        PaneFixture fixture;
        QVERIFY(fixture.showActive());
        // Fails here if the window cannot reach the wanted sizes, rather than as a puzzling wrong
        // height after the click.
        QVERIFY(fixture.layOut(pane, text));

        fixture.window->H1Click();

        QCOMPARE(fixture.window->paneHeight(), paneAfter);
        QCOMPARE(fixture.textHeight(), pane + text - paneAfter);
    }

    // Restored, the pane shows the top of its page, the summary, again.
    void f1TwiceRestoresTheNormalHeight() {
        PaneFixture fixture;
        QVERIFY(fixture.showActive());
        QVERIFY(fixture.layOut(90, 400));
        fixture.browser->calls.clear();

        // Goes through the key rather than calling H1Click, so the shortcut is covered as well.
        // Enlarging the pane asks nothing of the browser.
        QTest::keyClick(fixture.window.get(), Qt::Key_F1);
        QCOMPARE(fixture.window->paneHeight(), 460);
        QCOMPARE(fixture.textHeight(), 30);
        QCOMPARE(fixture.browser->calls, QStringList());

        // The first press left 30 for the text, which is under 50, so the same key now restores
        // the pane.
        QTest::keyClick(fixture.window.get(), Qt::Key_F1);
        QCOMPARE(fixture.window->paneHeight(), 90);
        QCOMPARE(fixture.textHeight(), 400);
        QCOMPARE(fixture.browser->calls, QStringList{QStringLiteral("scrollToTop")});
    }
};

}  // namespace ruleweave::test

// Supplies main() with a QApplication, which the widgets need. The .moc include follows because
// the Q_OBJECT class is defined in a source file.
QTEST_MAIN(ruleweave::test::WebPaneTest)
#include "web_pane_test.moc"
