// When the main window's activation shows the information page again: after
// another window of this program, never on a return from another program.
#include <QMessageBox>
#include <QtTest>

#include <qpa/qwindowsysteminterface.h>

#include "tests/support/modal_script.h"
#include "tests/support/pane_fixture.h"
#include "web/info_page.h"

namespace ruleweave::test {

namespace {

const QString kPage = QStringLiteral("http://127.0.0.1:9/works/ruleweave/ruleweave000.htm");

// What the window system reports when the user clicks into another program
// (nullptr) or into `window`.
void windowSystemActivates(QWindow* window) {
    QWindowSystemInterface::handleWindowActivated<QWindowSystemInterface::SynchronousDelivery>(
        window, Qt::ActiveWindowFocusReason);
}

}  // namespace

class FormActivateTest : public QObject {
    Q_OBJECT

private slots:
    void init() { setInfoPageUrl(kPage); }
    void cleanup() { setInfoPageUrl({}); }

    // The user copies in a spreadsheet and comes back: the pane stays where
    // the user left it.
    void comingBackFromAnotherProgramKeepsThePage() {
        PaneFixture fixture;
        QVERIFY(fixture.showActive());
        fixture.browser->calls.clear();

        windowSystemActivates(nullptr);
        QVERIFY(!fixture.window->isActiveWindow());
        windowSystemActivates(fixture.window->windowHandle());

        QVERIFY(fixture.window->isActiveWindow());
        QCOMPARE(fixture.browser->calls, QStringList());
    }

    // A message box of this program closes, also one the user came back to
    // from another program: the pane shows the information page again.
    void closingAMessageBoxShowsThePageAgain_data() {
        QTest::addColumn<bool>("leftMeanwhile");
        QTest::newRow("box answered at once") << false;
        QTest::newRow("user went to another program meanwhile") << true;
    }
    void closingAMessageBoxShowsThePageAgain() {
        QFETCH(bool, leftMeanwhile);
        PaneFixture fixture;
        TF_Main& window = *fixture.window;
        QVERIFY(fixture.showActive());
        fixture.browser->calls.clear();

        QVERIFY(scriptModal<QMessageBox>(
            [&] { QMessageBox::information(&window, QString(), QStringLiteral("box")); },
            [&](QMessageBox& box) {
                if (leftMeanwhile) {
                    windowSystemActivates(nullptr);
                    windowSystemActivates(box.windowHandle());
                }
                box.accept();
            }));
        windowSystemActivates(window.windowHandle());

        QVERIFY(window.isActiveWindow());
        QCOMPARE(fixture.browser->calls, QStringList({QStringLiteral("Navigate ") + kPage}));
    }
};

}  // namespace ruleweave::test

QTEST_MAIN(ruleweave::test::FormActivateTest)
#include "form_activate_test.moc"
