// The pane while a conversion writes its table: the toolbar is out of use,
// the browser's events still reach their handlers, and the table comes out
// whole.
#include <QFile>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

#include <optional>

#include "platform/image_list.h"
#include "platform/memo.h"
#include "platform/message_box.h"
#include "platform/modal_dialogs.h"
#include "platform/timer.h"
#include "tests/support/answer_scope.h"
#include "tests/support/pane_fixture.h"
#include "web/info_page.h"

namespace ruleweave::test {

namespace {

// The table has to be written in a run long enough to handle events on the way, since sawBusy
// below can only become true in the middle of it.
constexpr int kRecords = 3000;

// Record 2, for example, becomes item2,12.5,abc,14. The differing first and last fields make a
// lost or repeated record show up in the text.
QByteArray largeCsv() {
    QByteArray csv;
    for (int record = 0; record < kRecords; ++record) {
        csv += "item" + QByteArray::number(record) + ",12.5,abc," + QByteArray::number(record * 7) +
               "\r\n";
    }
    return csv;
}

// Opens `path` with the open dialog answering it.
void open(TF_Main& window, const QString& path) {
    // The answer holds only while this object lives, so it must stay in scope until N1Click
    // returns.
    const AnswerScope<OpenDialog> answer(
        [path](const QString&) { return std::optional<QString>(path); });
    window.N1Click();
}

}  // namespace

class PaneDuringConversionTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        setInfoPageUrl(QStringLiteral("http://127.0.0.1:9/works/ruleweave/ruleweave000.htm"));
        // Answers each message box at once, so that none blocks the test, and keeps its text for
        // cleanup() to check.
        MessageBox::setResponder([this](const MessageBox::Request& request) {
            m_messages.append(request.text);
            return MessageBox::Result::Ok;
        });
    }
    void cleanup() {
        MessageBox::setResponder({});
        setInfoPageUrl({});
        // Comes last because a failing QVERIFY returns at once, which would leave the responder
        // and the page address set.
        QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join('\n')));
    }

    void browserEventsRunDuringTheOutput() {
        // Converts the same file with no events sent to its pane, as the reference for the text.
        PaneFixture quiet;
        PaneFixture busy;
        QVERIFY(busy.showActive());
        const QString file = busy.folder.filePath(QStringLiteral("large.csv"));
        {
            QFile csv(file);
            QVERIFY(csv.open(QIODevice::WriteOnly));
            csv.write(largeCsv());
        }
        TF_Main& window = *busy.window;
        // Taken after the activation, so that only calls made during the conversion can make a
        // difference.
        const QStringList before = busy.browser->calls;

        // The first look at the pending events happens inside the output.
        bool sawBusy = false;
        // Both flags start at the value that fails, so a timer that never fires cannot pass
        // unnoticed.
        bool sawToolbarEnabled = true;
        QTimer::singleShot(0, &window, [&] {
            sawBusy = window.isBusy();
            sawToolbarEnabled = window.ToolBar1->isEnabled();
            QTest::mouseClick(window.ToolButton4, Qt::LeftButton);
            emit busy.browser->Enter();
            emit busy.browser->CommandStateChange(BrowserControl::kBack, false);
            emit busy.browser->CommandStateChange(BrowserControl::kForward, false);
            // No DownloadComplete follows, so the refresh timer must still be stopped at the
            // checks below.
            emit busy.browser->DownloadBegin();
        });
        // The busy window goes first: the pending timer could otherwise fire during the other
        // conversion and find this window idle.
        open(window, file);
        open(*quiet.window, file);

        QVERIFY(sawBusy);
        QVERIFY(!sawToolbarEnabled);
        // The disabled home button navigated nowhere.
        QCOMPARE(busy.browser->calls, before);
        QCOMPARE(window.ToolButton1->ImageIndex(), 1);
        QCOMPARE(window.ToolButton2->ImageIndex(), 3);
        QCOMPARE(window.Timer1->Interval(), 0);
        QVERIFY(!window.Timer1->isRunning());

        QVERIFY(!window.isBusy());
        QVERIFY(window.ToolBar1->isEnabled());
        // Two lines for each record and one more: 2 x 3000 + 1 = 6001.
        QCOMPARE(window.Memo1->lineCount(), 2 * kRecords + 1);
        QCOMPARE(window.Memo1->toPlainText(), quiet.window->Memo1->toPlainText());
    }

private:
    QStringList m_messages;
};

}  // namespace ruleweave::test

QTEST_MAIN(ruleweave::test::PaneDuringConversionTest)
#include "pane_during_conversion_test.moc"
