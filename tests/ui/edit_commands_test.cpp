/*
 * Presses the keys and triggers the menu items that edit the text area or choose its format, then
 * compares the text, the clipboard, the window caption and which items are enabled. The tests run
 * in a new window that init() has shown, activated and given the focus, because key clicks need a
 * focused text area to act as a user's would. The clipboard outlives the window, so it is cleared
 * before a test and often loaded with a marker text that reveals an unwanted write. Enabled states
 * are compared as a string of six digits, and slots ending in _data supply the rows for the slot
 * of the same name.
 */
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QTextCursor>
#include <QtTest>

#include <memory>

#include "platform/memo.h"
#include "platform/status_bar.h"
#include "tests/support/window_fixture.h"

namespace ruleweave::test {

namespace {

// The enabled states of N9 cut, N8 copy, N14 paste, N10 select all, N11 delete
// and N3 save, in this order, as "1" and "0".
QString itemStates(const TF_Main& window) {
    QString states;
    // The place in this list is the place in the string: N14 is third, so a window with paste
    // alone enabled gives "001000". Reordering the list changes what kOnlyPaste means.
    for (const QAction* item :
         {window.N9, window.N8, window.N14, window.N10, window.N11, window.N3}) {
        states += item->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    }
    return states;
}

const QString kAllEnabled = QStringLiteral("111111");
const QString kOnlyPaste = QStringLiteral("001000");
const QString kPlainCaption = QStringLiteral("ruleweave");
// Tests set this caption by hand before the action, so that a reset to kPlainCaption can be told
// from a caption that was left alone.
const QString kImportCaption = QStringLiteral("ruleweave  -  from Clip Board");
// Put on the clipboard before an action that may or may not write there: still finding it
// afterwards proves that nothing was copied.
const QString kMarker = QStringLiteral("marker");

QClipboard* clipboard() {
    return QGuiApplication::clipboard();
}

// Types `text` with the keyboard; "\n" is the Enter key.
void typeByHand(Memo* memo, const QString& text) {
    for (const QChar character : text) {
        // A line break goes in as the Return key, not as a character, so "abc\nde" arrives as
        // three characters, Return and two more.
        if (character == QLatin1Char('\n')) {
            QTest::keyClick(memo, Qt::Key_Return);
        } else {
            QTest::keyClicks(memo, QString(character));
        }
    }
}

void select(Memo* memo, int from, int to) {
    QTextCursor cursor = memo->textCursor();
    // The first call moves anchor and caret together, the second moves the caret alone and so
    // spans the selection. With `from` equal to `to` nothing is selected; 0 and 4 on "abc def"
    // select "abc " with its space.
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    // textCursor() returned a copy, so the selection takes effect in the text area when it is set
    // back.
    memo->setTextCursor(cursor);
}

}  // namespace

class EditCommandsTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test function and every data row. The order counts: the window has to be
    // shown before it can become active, and active before the text area can hold the focus.
    void init() {
        clipboard()->clear();
        m_fixture = std::make_unique<WindowFixture>();
        TF_Main& window = *m_fixture->window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.Memo1->setFocus();
        QTRY_VERIFY(window.Memo1->hasFocus());
    }
    // Destroys the window after each row, also after a failed one, so no text or item state
    // reaches the next.
    void cleanup() { m_fixture.reset(); }

    void windowStartsWithOnlyPasteEnabled() {
        // init() has emptied the clipboard, so paste is enabled whether or not there is anything
        // to paste.
        QCOMPARE(itemStates(*m_fixture->window), kOnlyPaste);
    }

    // Typing changes no item, and the keys of disabled items do nothing at
    // all: no selection, no clipboard, and Delete, on the keypad too, keeps
    // the character after the caret.
    void keysOfDisabledItemsDoNothing() {
        TF_Main& window = *m_fixture->window;
        Memo* memo = window.Memo1;
        typeByHand(memo, QStringLiteral("abc\nde"));
        QCOMPARE(itemStates(window), kOnlyPaste);
        // Set after the typing and before the first key under test, so that a copy or cut that got
        // through would replace it.
        clipboard()->setText(kMarker);

        // Moves the caret before the "d" of the second line. At the end of the text Delete would
        // have nothing to remove and the check below would prove nothing.
        QTest::keyClick(memo, Qt::Key_Home);
        QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
        QVERIFY(!memo->textCursor().hasSelection());
        QTest::keyClick(memo, Qt::Key_Delete);
        QTest::keyClick(memo, Qt::Key_Delete, Qt::KeypadModifier);
        QCOMPARE(memo->toPlainText(), QStringLiteral("abc\nde"));

        // Selects "d", so that copy, cut and delete each have something to act on if their keys
        // are not held back.
        QTest::keyClick(memo, Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(memo->textCursor().selectedText(), QStringLiteral("d"));
        // One check after the loop serves all four keys: a cut or delete would shorten the text, a
        // copy or cut would replace the marker.
        for (const auto& [key, modifiers] :
             {std::pair{Qt::Key_C, Qt::ControlModifier}, std::pair{Qt::Key_X, Qt::ControlModifier},
              std::pair{Qt::Key_Delete, Qt::NoModifier},
              std::pair{Qt::Key_Delete, Qt::KeypadModifier}}) {
            QTest::keyClick(memo, key, modifiers);
        }
        QCOMPARE(memo->toPlainText(), QStringLiteral("abc\nde"));
        QCOMPARE(clipboard()->text(), kMarker);
        QCOMPARE(itemStates(window), kOnlyPaste);
    }

    // Paste enables all six items whenever the text area then holds text,
    // even with nothing on the clipboard, and never changes the caption.
    void paste_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("clipboardText");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("states");
        QTest::newRow("text into an empty area") << ""
                                                 << "abc"
                                                 << "abc" << kAllEnabled;
        QTest::newRow("no text into an empty area") << ""
                                                    << ""
                                                    << "" << kOnlyPaste;
        // Typing alone leaves the items disabled, as keysOfDisabledItemsDoNothing checks, so here
        // it is the paste that enables them although it adds nothing.
        QTest::newRow("no text after typing") << "x"
                                              << ""
                                              << "x" << kAllEnabled;
        // A lone line break counts as text, although the area looks empty.
        QTest::newRow("no text after a line break") << "\n"
                                                    << ""
                                                    << "\n"
                                                    << kAllEnabled;
    }
    void paste() {
        QFETCH(QString, typed);
        QFETCH(QString, clipboardText);
        QFETCH(QString, text);
        QFETCH(QString, states);
        TF_Main& window = *m_fixture->window;
        window.setWindowTitle(kImportCaption);
        typeByHand(window.Memo1, typed);
        // For the rows without clipboard text the clipboard stays as init() cleared it.
        if (!clipboardText.isEmpty()) {
            clipboard()->setText(clipboardText);
        }

        QTest::keyClick(window.Memo1, Qt::Key_V, Qt::ControlModifier);

        QCOMPARE(window.Memo1->toPlainText(), text);
        QCOMPARE(itemStates(window), states);
        QCOMPARE(window.windowTitle(), kImportCaption);
    }

    // Cut and Delete on "abc def", pasted so that the items are enabled.
    void cutAndDelete_data() {
        // `handText` is used when `editByHand` is true and replaces the pasted text; `from` and
        // `to` are positions in the text as it is then. The last four columns are the expected
        // results.
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<bool>("editByHand");
        QTest::addColumn<QString>("handText");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("states");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("clipboardText");
        const QKeySequence cut(Qt::CTRL | Qt::Key_X);
        const QKeySequence del(Qt::Key_Delete);
        // Positions 0 to 7 cover all of "abc def". Emptying the area this way turns off all items
        // but paste and resets the caption, while the row below leaves "def" and changes neither.
        QTest::newRow("cut all") << cut << false << "" << 0 << 7 << "" << kOnlyPaste
                                 << kPlainCaption << "abc def";
        QTest::newRow("cut part") << cut << false << "" << 0 << 4 << "def" << kAllEnabled
                                  << kImportCaption << "abc ";
        QTest::newRow("cut without selection") << cut << false << "" << 3 << 3 << "abc def"
                                               << kAllEnabled << kImportCaption << kMarker;
        QTest::newRow("delete all")
            << del << false << "" << 0 << 7 << "" << kOnlyPaste << kPlainCaption << kMarker;
        QTest::newRow("delete part")
            << del << false << "" << 4 << 7 << "abc " << kAllEnabled << kImportCaption << kMarker;
        // The caret stands before "a", yet the expected text is whole: without a selection the
        // Delete item removes no character.
        QTest::newRow("delete without selection") << del << false << "" << 0 << 0 << "abc def"
                                                  << kAllEnabled << kImportCaption << kMarker;
        // The keypad's Delete (NumLock off) is the Delete key.
        const QKeySequence keypadDel(Qt::KeypadModifier | Qt::Key_Delete);
        QTest::newRow("keypad delete part") << keypadDel << false << "" << 4 << 7 << "abc "
                                            << kAllEnabled << kImportCaption << kMarker;
        QTest::newRow("keypad delete without selection")
            << keypadDel << false << "" << 0 << 0 << "abc def" << kAllEnabled << kImportCaption
            << kMarker;
        // Emptying by Backspace leaves the items enabled, so the Delete key still reaches its
        // item. That item has nothing to remove, but finds the area empty and so disables the
        // items and resets the caption.
        QTest::newRow("delete in an area emptied by hand")
            << del << true << "" << 0 << 0 << "" << kOnlyPaste << kPlainCaption << kMarker;
        QTest::newRow("delete in an area of line breaks")
            << del << true << "\n\n"
            << 0 << 0 << "\n\n"
            << kAllEnabled << kImportCaption << kMarker;
        // Cutting positions 0 to 2 of "ab\n" leaves the line break, which is still text, so items
        // and caption stay.
        QTest::newRow("cut leaving a line break") << cut << true << "ab\n"
                                                  << 0 << 2 << "\n"
                                                  << kAllEnabled << kImportCaption << "ab";
    }
    void cutAndDelete() {
        QFETCH(QKeySequence, key);
        QFETCH(bool, editByHand);
        QFETCH(QString, handText);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, text);
        QFETCH(QString, states);
        QFETCH(QString, caption);
        QFETCH(QString, clipboardText);
        TF_Main& window = *m_fixture->window;
        Memo* memo = window.Memo1;
        clipboard()->setText(QStringLiteral("abc def"));
        // The text is pasted rather than typed because a paste enables the items whose keys are
        // tested here.
        QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(itemStates(window), kAllEnabled);
        // Has to follow the paste, which needed "abc def" on the clipboard.
        clipboard()->setText(kMarker);
        window.setWindowTitle(kImportCaption);
        if (editByHand) {
            // Selects the whole of "abc def" and removes it with Backspace, an edit by the text
            // area itself that goes through none of the menu items.
            select(memo, 0, 7);
            QTest::keyClick(memo, Qt::Key_Backspace);
            typeByHand(memo, handText);
        }
        // Done after the hand edit, since the positions refer to the text that edit leaves.
        select(memo, from, to);

        QTest::keySequence(memo, key);

        QCOMPARE(memo->toPlainText(), text);
        QCOMPARE(itemStates(window), states);
        QCOMPARE(window.windowTitle(), caption);
        QCOMPARE(clipboard()->text(), clipboardText);
    }

    // Select all and Copy change no item; Select all brings the focus to
    // the text area, also when it is empty.
    void selectAllAndCopy() {
        TF_Main& window = *m_fixture->window;
        Memo* memo = window.Memo1;
        clipboard()->setText(QStringLiteral("abc\ndef"));
        QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
        // Replaces the pasted text, which is the same as the text to be copied; without this the
        // check after Ctrl+C would pass even if nothing were copied.
        clipboard()->setText(kMarker);

        QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(memo->textCursor().selectionStart(), 0);
        // Three characters, one position for the line break and three more make 7.
        QCOMPARE(memo->textCursor().selectionEnd(), 7);
        QTest::keyClick(memo, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(clipboard()->text(), QStringLiteral("abc\ndef"));
        QCOMPARE(memo->toPlainText(), QStringLiteral("abc\ndef"));
        QCOMPARE(itemStates(window), kAllEnabled);

        // The selection from Ctrl+A is still there, so Backspace empties the area. The items stay
        // enabled, and N10 can be tried on an empty text.
        QTest::keyClick(memo, Qt::Key_Backspace);
        // Without this the area would still have the focus and the check below would pass whatever
        // N10 does.
        memo->clearFocus();
        window.N10->trigger();
        QVERIFY(memo->hasFocus());
        QCOMPARE(itemStates(window), kAllEnabled);
    }

    // Radio items: each chooses its own format, chosen again it stays.
    void formatItems_data() {
        QTest::addColumn<QStringList>("chosen");
        QTest::addColumn<bool>("csv");
        QTest::newRow("CSV once") << QStringList{"CSV1"} << true;
        QTest::newRow("Tab once") << QStringList{"Tab1"} << false;
        // A plain checkable item would be switched off again by the second choice; this row and
        // "Tab then CSV twice" show that these stay on.
        QTest::newRow("Tab twice") << QStringList{"Tab1", "Tab1"} << false;
        QTest::newRow("Tab then CSV") << QStringList{"Tab1", "CSV1"} << true;
        QTest::newRow("Tab then CSV twice") << QStringList{"Tab1", "CSV1", "CSV1"} << true;
    }
    void formatItems() {
        QFETCH(QStringList, chosen);
        QFETCH(bool, csv);
        TF_Main& window = *m_fixture->window;
        // Text that either format could read differently, to show that choosing a format leaves
        // what is in the area alone.
        window.Memo1->setPlainText(QStringLiteral("a,b"));
        for (const QString& item : chosen) {
            (item == QLatin1String("CSV1") ? window.CSV1 : window.Tab1)->trigger();
        }
        QCOMPARE(window.CSV1->isChecked(), csv);
        QCOMPARE(window.Tab1->isChecked(), !csv);
        QCOMPARE(window.StatusBar1->panelText(0),
                 csv ? QStringLiteral("CSV") : QStringLiteral("TAB"));
        QCOMPARE(window.Memo1->toPlainText(), QStringLiteral("a,b"));
    }

private:
    // Held by pointer so that init() can build a new window for each row and cleanup() can destroy
    // it.
    std::unique_ptr<WindowFixture> m_fixture;
};

}  // namespace ruleweave::test

QTEST_MAIN(ruleweave::test::EditCommandsTest)
#include "edit_commands_test.moc"
