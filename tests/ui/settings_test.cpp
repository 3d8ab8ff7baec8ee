/*
 * Runs the main window against an INI file in a temporary folder and checks both directions: what
 * the window takes from the file when it is constructed, and what it writes back when it is
 * destroyed. A typical test prepares the file with writeFile, builds a window with openWindow,
 * compares the window's state, calls reset() on the pointer to force the save, and then compares
 * fileBytes. The tests share one folder, one path and one list of message texts, which init puts
 * back to a known state. Expected text is written as Unicode and compared as code page 932 bytes,
 * so line ends, key order and spelling all count.
 */
#include <QAction>
#include <QFile>
#include <QMenu>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/inotify.h>
#include <unistd.h>

#include <memory>

#include "core/cp932.h"
#include "platform/memo.h"
#include "platform/message_box.h"
#include "platform/status_bar.h"
#include "tests/support/window_fixture.h"

namespace ruleweave::test {

namespace {

// Gives the bytes the settings file should hold for a text. The conversion is the project's own
// utf8ToCp932, used for the input files and for the expected output alike.
QByteArray inCodePage932(const QString& text) {
    return QByteArray::fromStdString(utf8ToCp932(text.toStdString()).bytes);
}

// What panel 1 shows for a line type without a name of its own; the tests below expect it for 0, 5
// and -3.
const QString kFullWidthSpace = QStringLiteral("　");

// What happens to the files in a folder: each file opened ("open"),
// written ("written") or put in place by a rename ("replaced").
class FolderWatch {
public:
    // The descriptor is non-blocking so that events() can read until the queue is empty and then
    // return instead of waiting for the next event. IN_MOVED_TO reports a file under its new name,
    // which is how a rename over the settings file shows up.
    explicit FolderWatch(const QString& folder) : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(),
                            IN_OPEN | IN_MODIFY | IN_MOVED_TO);
    }
    ~FolderWatch() { ::close(m_fd); }
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // The events of the file `name` since the last call.
    QStringList events(const QString& name) const {
        // Reading takes events off the queue for good, including those of other files, which are
        // dropped here. A second call therefore reports just what happened after the first.
        QStringList seen;
        // The kernel fills this with inotify_event records that are read in place through a cast,
        // so the buffer needs that type's alignment.
        alignas(inotify_event) char buffer[64 * 1024];
        // With nothing left to read, the non-blocking read returns -1 and the loop ends.
        for (ssize_t got = ::read(m_fd, buffer, sizeof buffer); got > 0;
             got = ::read(m_fd, buffer, sizeof buffer)) {
            for (char* at = buffer; at < buffer + got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                // An event on the watched folder itself carries no name and has len 0, so the
                // length is tested before the name is used.
                if (event->len > 0 && QFile::decodeName(event->name) == name) {
                    seen.append((event->mask & IN_OPEN) != 0     ? QStringLiteral("open")
                                : (event->mask & IN_MODIFY) != 0 ? QStringLiteral("written")
                                                                 : QStringLiteral("replaced"));
                }
                // Records vary in size: the fixed header is followed by len bytes of name, padding
                // included. Stepping by sizeof alone would land inside the name.
                at += sizeof(inotify_event) + event->len;
            }
        }
        return seen;
    }

private:
    int m_fd;
};

}  // namespace

// Each private slot is a test, apart from init and cleanup, which QtTest runs around every test
// and every data row, and the slots ending in _data, which supply the rows for the test of the
// same name.
class SettingsTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        QVERIFY(m_folder.isValid());
        // Set again for each test because aFailedWriteIsReportedAndTheWindowStillGoes points it
        // elsewhere. Removing the file makes a test that calls no writeFile a first start.
        m_path = m_folder.filePath(QStringLiteral("ruleweave.INI"));
        QFile::remove(m_path);
        m_messages.clear();
        // Answers each message box with Ok and keeps its text, so no test waits for a user and a
        // test can check that nothing was reported.
        MessageBox::setResponder([this](const MessageBox::Request& request) {
            m_messages.append(request.text);
            return MessageBox::Result::Ok;
        });
    }
    // The responder captures this test object, so it is taken out again after each test.
    void cleanup() { MessageBox::setResponder({}); }

    void firstStartUsesTheDefaultsAndTheEndWritesEveryKey() {
        auto window = openWindow();
        showAndWait(*window);
        // The window system may place and frame the window some time after show(), so the geometry
        // is polled with QTRY_COMPARE instead of being compared once.
        QTRY_COMPARE(window->frameGeometry(), QRect(100, 100, 650, 450));
        QVERIFY(!window->isMaximized());
        const QFont font = window->Memo1->font();
        QCOMPARE(font.family(), QStringLiteral("ＭＳ ゴシック"));
        QCOMPARE(font.pointSize(), 9);
        QVERIFY(!font.bold() && !font.italic() && !font.underline() && !font.strikeOut());
        QVERIFY(window->CSV1->isChecked());
        QVERIFY(!window->Tab1->isChecked());
        QCOMPARE(window->StatusBar1->panelText(0), QStringLiteral("CSV"));
        QCOMPARE(window->Conversion.LineType, 1);
        QCOMPARE(window->StatusBar1->panelText(1), QStringLiteral("罫線ﾀｲﾌﾟ１"));
        QVERIFY(window->AutoEncoding1->isChecked());
        QVERIFY(window->AutoFormat1->isChecked());
        QVERIFY(window->WordWrap1->isChecked());
        // Opening and showing the window must not create the file; the save belongs to the
        // window's end.
        QVERIFY(!QFile::exists(m_path));

        // Destroying the window is what writes the settings, so the file may be read only after
        // this line. The comparison is of the whole file and fixes the order of sections and keys
        // as well as the values.
        window.reset();
        QCOMPARE(fileBytes(), inCodePage932(QStringLiteral(
                                  "[Form]\r\nTop=100\r\nLeft=100\r\nWidth=650\r\nHeight=450\r\n"
                                  "InitMax=0\r\n[Attribute]\r\nFontName=ＭＳ ゴシック\r\n"
                                  "FontSize=9\r\nFontStyle=0\r\nDataForm=1\r\nLineType=1\r\n"
                                  "Encoding=0\r\nQuotedCsv=0\r\nAutoFormat=1\r\nWordWrap=1\r\n"
                                  "HeaderRuleOnly=0\r\nMaxColumnWidth=0\r\nJapaneseNumbers=1\r\n"
                                  "MailWidth=76\r\nFitToMail=0\r\nMailSafe=0\r\n")));
        QVERIFY(m_messages.isEmpty());
    }

    // What one run leaves, the next run starts with, and writes back unchanged.
    void settingsSurviveARestart() {
        auto first = openWindow();
        showAndWait(*first);
        QTRY_COMPARE(first->frameGeometry(), QRect(100, 100, 650, 450));
        first->move(30, 40);
        first->resize(500, 350);
        QTRY_COMPARE(first->pos(), QPoint(30, 40));
        // Taken from the live window because resize() sets the size without the frame, while the
        // saved bounds include it. The size of the frame depends on the window system.
        const QRect outer = first->frameGeometry();
        QFont font(QStringLiteral("ＭＳ 明朝"), 12);
        font.setBold(true);
        font.setUnderline(true);
        first->Memo1->setFont(font);
        first->Tab1->trigger();
        // Set directly on the field, with no menu item triggered; the restarted window must still
        // show the matching name in panel 1.
        first->Conversion.LineType = 3;
        first->ShiftJis1->trigger();
        first->HeaderRuleOnly1->trigger();
        first->selectMaxColumnWidth(24);
        // This item starts checked, so triggering it turns it off: the file gets JapaneseNumbers=0
        // and the next run reports NumberRule::Plain.
        first->JapaneseNumbers1->trigger();
        first->selectMailWidth(60);
        first->FitToMail1->trigger();
        first->MailSafe1->trigger();
        first.reset();
        const QByteArray written = fileBytes();
        // FontStyle is a sum of bits: bold 1 plus underline 4 gives 5. DataForm=0 stands for TAB.
        QVERIFY(written.contains("FontStyle=5\r\nDataForm=0\r\nLineType=3\r\nEncoding=1\r\n"));
        QVERIFY(
            written.endsWith("HeaderRuleOnly=1\r\nMaxColumnWidth=24\r\nJapaneseNumbers=0\r\n"
                             "MailWidth=60\r\nFitToMail=1\r\nMailSafe=1\r\n"));

        auto second = openWindow();
        // These checks come before the window is shown, since the settings are in place as soon as
        // it is constructed.
        const QFont read = second->Memo1->font();
        QCOMPARE(read.family(), QStringLiteral("ＭＳ 明朝"));
        QCOMPARE(read.pointSize(), 12);
        QVERIFY(read.bold() && read.underline() && !read.italic() && !read.strikeOut());
        QVERIFY(second->Tab1->isChecked());
        QVERIFY(!second->CSV1->isChecked());
        QCOMPARE(second->StatusBar1->panelText(0), QStringLiteral("TAB"));
        QCOMPARE(second->Conversion.LineType, 3);
        QVERIFY(second->HeaderRuleOnly1->isChecked());
        QCOMPARE(second->tableForm().maxColumnWidth, 24);
        QCOMPARE(second->tableForm().numbers, NumberRule::Plain);
        // The 60 comes from MailWidth and is expected here with FitToMail on.
        QCOMPARE(second->tableForm().fitWidth, 60);
        QVERIFY(second->MailSafe1->isChecked());
        QCOMPARE(second->StatusBar1->panelText(1), QStringLiteral("罫線ﾀｲﾌﾟ３"));
        QCOMPARE(second->inputEncoding(), InputEncoding::ShiftJis);
        showAndWait(*second);
        QTRY_COMPARE(second->frameGeometry(), outer);
        // Nothing was changed in the second run, so its save must reproduce the first file byte
        // for byte. A value that is rounded, or bounds that drift by the frame's size, would show
        // here.
        second.reset();
        QCOMPARE(fileBytes(), written);
    }

    // The maximised bounds are saved; the next start takes them as its
    // placement and then maximises.
    void aRunThatEndsMaximisedStartsMaximised() {
        auto first = openWindow();
        showAndWait(*first);
        first->showMaximized();
        QTRY_VERIFY(first->isMaximized());
        // Waits for the bounds as well as the state, because the two can arrive separately and the
        // bounds are compared with the file below.
        QTRY_COMPARE(first->frameGeometry(), first->screen()->availableGeometry());
        const QRect maximised = first->frameGeometry();
        first.reset();
        const QByteArray written = fileBytes();
        QVERIFY(written.startsWith(QStringLiteral("[Form]\r\nTop=%1\r\nLeft=%2\r\nWidth=%3\r\n"
                                                  "Height=%4\r\nInitMax=1\r\n")
                                       .arg(maximised.top())
                                       .arg(maximised.left())
                                       .arg(maximised.width())
                                       .arg(maximised.height())
                                       .toLatin1()));

        auto second = openWindow();
        QVERIFY(second->isMaximized());
        showAndWait(*second);
        QTRY_COMPARE(second->frameGeometry(), maximised);
        // Leaving the maximised state reveals the normal placement underneath. It equals the
        // maximised bounds, because those are the numbers the file held.
        second->showNormal();
        QTRY_VERIFY(!second->isMaximized());
        QTRY_COMPARE(second->frameGeometry(), maximised);
        // Maximised again before the end so that InitMax is written as 1 and the file matches the
        // first run's.
        second->showMaximized();
        QTRY_VERIFY(second->isMaximized());
        second.reset();
        QCOMPARE(fileBytes(), written);
    }

    // Section and key names match whatever their case, 0x and $ both mark hexadecimal, and text
    // that is no number gives the default.
    void oddValuesAreReadAsTheProfileReaderDoes() {
        writeFile(
            QStringLiteral("; written by hand\r\n[Other]\r\nKeep=表示\r\n\r\n"
                           "[form]\r\ntop=0x5\r\nLeft=$10\r\nWidth=abc\r\nHEIGHT=300\r\n"
                           "[Attribute]\r\nFontName=\r\nFontSize=11\r\nFontStyle=256\r\n"
                           "DataForm=2\r\nLineType=5\r\n"));
        auto window = openWindow();
        showAndWait(*window);
        // Left=$10 is 16, top=0x5 is 5, Width=abc falls back to 650 and HEIGHT=300 is taken as it
        // stands.
        QTRY_COMPARE(window->frameGeometry(), QRect(16, 5, 650, 300));
        const QFont font = window->Memo1->font();
        QCOMPARE(font.family(), QStringLiteral("ＭＳ ゴシック"));
        QCOMPARE(font.pointSize(), 11);
        // FontStyle=256 has a lowest byte of 0, so no style is set and 0 is written back.
        QVERIFY(!font.bold() && !font.italic() && !font.underline() && !font.strikeOut());
        QVERIFY(window->CSV1->isChecked());
        QVERIFY(!window->Tab1->isChecked());
        // A line type outside the named ones is kept and saved as 5, not corrected; just the panel
        // text falls back to the blank.
        QCOMPARE(window->Conversion.LineType, 5);
        QCOMPARE(window->StatusBar1->panelText(1), kFullWidthSpace);

        window.reset();
        // The values come back normalised: decimal numbers, DataForm=2 as 1, and the default face
        // for the empty name. The missing InitMax goes to the end of the existing [form] section,
        // and [Other] stays untouched.
        QCOMPARE(fileBytes(), inCodePage932(QStringLiteral(
                                  "; written by hand\r\n[Other]\r\nKeep=表示\r\n\r\n"
                                  "[form]\r\ntop=5\r\nLeft=16\r\nWidth=650\r\nHEIGHT=300\r\n"
                                  "InitMax=0\r\n[Attribute]\r\nFontName=ＭＳ ゴシック\r\n"
                                  "FontSize=11\r\nFontStyle=0\r\nDataForm=1\r\nLineType=5\r\n"
                                  "Encoding=0\r\nQuotedCsv=0\r\nAutoFormat=1\r\nWordWrap=1\r\n"
                                  "HeaderRuleOnly=0\r\nMaxColumnWidth=0\r\nJapaneseNumbers=1\r\n"
                                  "MailWidth=76\r\nFitToMail=0\r\nMailSafe=0\r\n")));
    }

    // Lines the program does not write keep their bytes and line ends; a key
    // it replaces keeps its spelling and line end; new lines end in CR LF.
    void aRewriteKeepsWhatItDoesNotWrite() {
        writeFile(
            QStringLiteral("; by hand\n[Other]\nKeep=表示\n\n[form]\ntop=7\nLeft=$10\n"
                           "width = 640\nHEIGHT=300\r\nExtra=x\n[Attribute]\n"
                           "fontname=ＭＳ 明朝"));
        // The input mixes LF and CR LF and ends without a line end. "width = 640" is read as 640
        // and comes back without its spaces, still with LF. InitMax follows Extra=x, and the last
        // line gains a CR LF so that FontSize can start on a new one.
        auto window = openWindow();
        showAndWait(*window);
        QTRY_COMPARE(window->frameGeometry(), QRect(16, 7, 640, 300));

        window.reset();
        QCOMPARE(fileBytes(),
                 inCodePage932(QStringLiteral(
                     "; by hand\n[Other]\nKeep=表示\n\n[form]\ntop=7\nLeft=16\nwidth=640\n"
                     "HEIGHT=300\r\nExtra=x\nInitMax=0\r\n[Attribute]\nfontname=ＭＳ 明朝\r\n"
                     "FontSize=9\r\nFontStyle=0\r\nDataForm=1\r\nLineType=1\r\nEncoding=0\r\n"
                     "QuotedCsv=0\r\nAutoFormat=1\r\nWordWrap=1\r\n"
                     "HeaderRuleOnly=0\r\nMaxColumnWidth=0\r\nJapaneseNumbers=1\r\n"
                     "MailWidth=76\r\nFitToMail=0\r\nMailSafe=0\r\n")));
    }

    // DataForm selects TAB for 0 and CSV for the other values tried, -1 among them. Text that is
    // no number gives the default, 1 for both keys, while a numeric LineType passes through
    // unchanged, even when negative.
    void formatAndLineType_data() {
        QTest::addColumn<QString>("dataForm");
        QTest::addColumn<QString>("lineType");
        QTest::addColumn<bool>("csv");
        QTest::addColumn<int>("expectedLineType");
        QTest::addColumn<QString>("panel1");
        QTest::newRow("TAB, type 4") << "0"
                                     << "4" << false << 4 << QStringLiteral("罫線ﾀｲﾌﾟ４");
        QTest::newRow("CSV, type 2 in hexadecimal")
            << "1"
            << "0x2" << true << 2 << QStringLiteral("罫線ﾀｲﾌﾟ２");
        QTest::newRow("not numbers") << "no"
                                     << "one" << true << 1 << QStringLiteral("罫線ﾀｲﾌﾟ１");
        QTest::newRow("type 0") << "-1"
                                << "0" << true << 0 << kFullWidthSpace;
        QTest::newRow("negative type") << "0"
                                       << "-3" << false << -3 << kFullWidthSpace;
    }
    void formatAndLineType() {
        QFETCH(QString, dataForm);
        QFETCH(QString, lineType);
        QFETCH(bool, csv);
        QFETCH(int, expectedLineType);
        QFETCH(QString, panel1);
        writeFile("[Attribute]\r\nDataForm=" + dataForm + "\r\nLineType=" + lineType + "\r\n");
        auto window = openWindow();
        QCOMPARE(window->CSV1->isChecked(), csv);
        QCOMPARE(window->Tab1->isChecked(), !csv);
        QCOMPARE(window->StatusBar1->panelText(0), csv ? QStringLiteral("CSV") : "TAB");
        QCOMPARE(window->Conversion.LineType, expectedLineType);
        QCOMPARE(window->StatusBar1->panelText(1), panel1);
        window.reset();
        // The leading CR LF ties the match to the start of a line, and the two keys must follow
        // one another in this order.
        QVERIFY(fileBytes().contains(QStringLiteral("\r\nDataForm=%1\r\nLineType=%2\r\n")
                                         .arg(csv ? 1 : 0)
                                         .arg(expectedLineType)
                                         .toLatin1()));
    }

    // "Encoding": 0 recognised, 1 Shift_JIS, 2 UTF-8; any other value reads as 0.
    void encoding_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("checked");
        QTest::addColumn<int>("written");
        QTest::newRow("0") << "0"
                           << "自動判別" << 0;
        QTest::newRow("1") << "1"
                           << "Shift_JIS" << 1;
        QTest::newRow("2") << "2"
                           << "UTF-8" << 2;
        // The value 3 selects UTF-16 and is written back as 3.
        QTest::newRow("3") << "3"
                           << "UTF-16" << 3;
        QTest::newRow("2 in hexadecimal") << "0x2"
                                          << "UTF-8" << 2;
        // A number without a menu item selects 自動判別, and the save then replaces it with 0, so the
        // odd value does not outlive one run.
        QTest::newRow("out of range") << "9"
                                      << "自動判別" << 0;
        QTest::newRow("negative") << "-1"
                                  << "自動判別" << 0;
        QTest::newRow("not a number") << "utf8"
                                      << "自動判別" << 0;
    }
    void encoding() {
        QFETCH(QString, value);
        QFETCH(QString, checked);
        QFETCH(int, written);
        writeFile("[Attribute]\r\nEncoding=" + value + "\r\n");
        auto window = openWindow();
        QStringList marked;
        for (QAction* item : window->Encoding1->actions()) {
            if (item->isChecked()) {
                // Cuts off the mnemonic that ends an item's text, from "(&" on, so the rows can
                // name the bare label.
                marked.append(item->text().section(QStringLiteral("(&"), 0, 0));
            }
        }
        // Comparing the whole list also fails when no item or more than one is checked.
        QCOMPARE(marked, QStringList{checked});
        window.reset();
        const QByteArray bytes = fileBytes();
        // The key keeps its place directly under the section line, and the keys missing from the
        // file follow it. The count below shows that it was replaced and not added a second time.
        QVERIFY(bytes.contains(
            QStringLiteral("[Attribute]\r\nEncoding=%1\r\n").arg(written).toLatin1()));
        QCOMPARE(bytes.count("Encoding="), 1);
    }

    // "HeaderRuleOnly": only 1 checks 見出しの下だけ罫線; written back once, as 0 or 1.
    void headerRuleOnly_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("checked");
        QTest::newRow("1") << "1" << true;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("1 in hexadecimal") << "0x1" << true;
        // Unlike DataForm, where 2 counts as on, a 2 here leaves the item unchecked and is saved
        // as 0.
        QTest::newRow("2") << "2" << false;
        QTest::newRow("negative") << "-1" << false;
        QTest::newRow("not a number") << "yes" << false;
    }
    void headerRuleOnly() {
        QFETCH(QString, value);
        QFETCH(bool, checked);
        writeFile("[Attribute]\r\nHeaderRuleOnly=" + value + "\r\n");
        auto window = openWindow();
        QCOMPARE(window->HeaderRuleOnly1->isChecked(), checked);
        // The setting has to reach the table form that conversions use, not just the menu item.
        QCOMPARE(window->tableForm().rules,
                 checked ? TableForm::Rules::HeadingOnly : TableForm::Rules::All);
        window.reset();
        const QByteArray bytes = fileBytes();
        QVERIFY(bytes.contains(QStringLiteral("[Attribute]\r\nHeaderRuleOnly=%1\r\n")
                                   .arg(checked ? 1 : 0)
                                   .toLatin1()));
        QCOMPARE(bytes.count("HeaderRuleOnly="), 1);
    }

    // "MaxColumnWidth": 2 to 256 bytes; 0 and anything else is no limit.
    void maxColumnWidth_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("width");
        QTest::newRow("20") << "20" << 20;
        QTest::newRow("2") << "2" << 2;
        QTest::newRow("256") << "256" << 256;
        QTest::newRow("16 in hexadecimal") << "0x10" << 16;
        QTest::newRow("0") << "0" << 0;
        QTest::newRow("1") << "1" << 0;
        // A value out of range is not moved to the nearest limit: 257 gives 0, no limit, and not
        // 256. In the same way 1 gives 0 and not 2.
        QTest::newRow("257") << "257" << 0;
        QTest::newRow("negative") << "-5" << 0;
        QTest::newRow("not a number") << "wide" << 0;
    }
    void maxColumnWidth() {
        QFETCH(QString, value);
        QFETCH(int, width);
        writeFile("[Attribute]\r\nMaxColumnWidth=" + value + "\r\n");
        auto window = openWindow();
        QCOMPARE(window->tableForm().maxColumnWidth, width);
        window.reset();
        const QByteArray bytes = fileBytes();
        QVERIFY(bytes.contains(
            QStringLiteral("[Attribute]\r\nMaxColumnWidth=%1\r\n").arg(width).toLatin1()));
        QCOMPARE(bytes.count("MaxColumnWidth="), 1);
    }

    // The lowest byte is the style; its bits above the four styles select
    // nothing but are written back.
    void fontStyle_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");
        QTest::addColumn<bool>("underline");
        QTest::addColumn<bool>("strikeOut");
        QTest::addColumn<int>("written");
        QTest::newRow("bold italic") << "3" << true << true << false << false << 3;
        QTest::newRow("hexadecimal 5") << "0x5" << true << false << true << false << 5;
        QTest::newRow("strike-out") << "8" << false << false << false << true << 8;
        QTest::newRow("256: above the byte") << "256" << false << false << false << false << 0;
        // Hexadecimal 31 is 49, or 32 + 16 + 1. Bit 1 makes the font bold; 32 and 16 select
        // nothing, yet 49 is written back.
        QTest::newRow("spare bits kept") << "$31" << true << false << false << false << 49;
        // The lowest byte of -1 is 255: all four styles are on, and the file gets 255 instead of
        // -1.
        QTest::newRow("-1: the whole byte") << "-1" << true << true << true << true << 255;
    }
    void fontStyle() {
        QFETCH(QString, value);
        QFETCH(bool, bold);
        QFETCH(bool, italic);
        QFETCH(bool, underline);
        QFETCH(bool, strikeOut);
        QFETCH(int, written);
        writeFile("[Attribute]\r\nFontStyle=" + value + "\r\n");
        auto window = openWindow();
        const QFont font = window->Memo1->font();
        QCOMPARE(font.bold(), bold);
        QCOMPARE(font.italic(), italic);
        QCOMPARE(font.underline(), underline);
        QCOMPARE(font.strikeOut(), strikeOut);
        window.reset();
        QVERIFY(
            fileBytes().contains(QStringLiteral("\r\nFontStyle=%1\r\n").arg(written).toLatin1()));
    }

    // A face name keeps at most its first 31 bytes, never half a character.
    void fontName_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("face");
        const QString full = QStringLiteral("あいうえおかきくけこさしすせそたちつてと");
        QTest::newRow("empty") << QString() << QStringLiteral("ＭＳ ゴシック");
        QTest::newRow("short") << QStringLiteral("IPAGothic") << QStringLiteral("IPAGothic");
        QTest::newRow("31 bytes") << QString(31, 'a') << QString(31, 'a');
        QTest::newRow("40 bytes") << QString(40, 'b') << QString(31, 'b');
        // A full-width character takes two bytes in code page 932. Fifteen make 30, and a
        // sixteenth would need bytes 31 and 32, so it is dropped whole.
        QTest::newRow("full-width") << full << full.left(15);
        // The one-byte x shifts the pairs: 1 + 15 * 2 is exactly 31, so fifteen full-width
        // characters still fit.
        QTest::newRow("odd start") << "x" + full << "x" + full.left(15);
    }
    void fontName() {
        QFETCH(QString, value);
        QFETCH(QString, face);
        writeFile("[Attribute]\r\nFontName=" + value + "\r\n");
        auto window = openWindow();
        QCOMPARE(window->Memo1->font().family(), face);
    }

    // The path runs through a plain file as if it were a folder, so the settings file can be
    // neither found nor created there, whatever rights the user running the test has.
    void aFailedWriteIsReportedAndTheWindowStillGoes() {
        const QString blocker = m_folder.filePath(QStringLiteral("plain-file"));
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        m_path = blocker + QStringLiteral("/ruleweave.INI");

        auto window = openWindow();
        window.reset();

        // Nothing is written, and the box says why.
        QCOMPARE(m_messages,
                 QStringList{QDir::toNativeSeparators(m_path) +
                             QStringLiteral(" に書き込めません\n"
                                            "パスの途中にフォルダでないものがあります。")});
    }

    // However long, the file is read once while the window is made and
    // written once, whole, when it goes.
    void theFileIsReadOnceAndWrittenOnce() {
        // Ten thousand foreign keys make the file long enough that reading or rewriting it key by
        // key would show up as extra events.
        QString text = QStringLiteral("[Other]\r\n");
        for (int i = 0; i < 10000; ++i) {
            text += QStringLiteral("key%1=value\r\n").arg(i);
        }
        writeFile(text);
        // The watch starts after writeFile, so the test's own opening and writing of the file are
        // not counted.
        const FolderWatch watch(m_folder.path());

        auto window = openWindow();
        QCOMPARE(watch.events(QStringLiteral("ruleweave.INI")),
                 QStringList{QStringLiteral("open")});

        window.reset();
        // The save opens the file once and then puts a new one in its place by a rename. No
        // "written" may appear: the settings file itself is never modified in place, so its name
        // leads to either the old text or the new one.
        QCOMPARE(watch.events(QStringLiteral("ruleweave.INI")),
                 (QStringList{QStringLiteral("open"), QStringLiteral("replaced")}));
        // Read after the events were taken, because fileBytes opens the file too. The missing
        // [Form] section is added behind the last foreign line.
        QVERIFY(fileBytes().contains("\r\nkey9999=value\r\n[Form]\r\n"));
        QVERIFY(m_messages.isEmpty());
    }

private:
    // Makes a window on the file m_path names at the time of the call, with a ScriptedBrowser as
    // its browser. The caller owns the window and so decides, with reset(), when the settings are
    // saved; otherwise that happens at the end of the test.
    std::unique_ptr<TF_Main> openWindow() {
        TF_Main::Options options;
        options.makeBrowser = [](QWidget* parent) { return new ScriptedBrowser(parent); };
        options.settingsPath = m_path;
        return std::make_unique<TF_Main>(options);
    }

    static void showAndWait(TF_Main& window) {
        window.show();
        // A failed QVERIFY returns from this helper alone. The test is marked as failed, but its
        // remaining lines still run.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    void writeFile(const QString& text) {
        // Opening for writing empties an existing file. The QFile closes, and so flushes, when the
        // helper returns, before a window reads the file.
        QFile file(m_path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(inCodePage932(text));
    }

    QByteArray fileBytes() const {
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly)) {
            // A file that cannot be opened reads as empty, so the caller's comparison with the
            // expected text fails and reports it.
            return {};
        }
        return file.readAll();
    }

    // Made once for the whole test object and deleted with it, so files left by one test are still
    // there in the next unless init removes them.
    QTemporaryDir m_folder;
    QString m_path;
    QStringList m_messages;
};

}  // namespace ruleweave::test

// Supplies main(), which creates the application object before the tests build any window. The
// .moc file included below holds the meta-object code that Q_OBJECT needs when its class is
// defined in a source file and not in a header.
QTEST_MAIN(ruleweave::test::SettingsTest)
#include "settings_test.moc"
