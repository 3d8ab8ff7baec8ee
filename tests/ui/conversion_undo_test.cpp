// A conversion is one undo step: Ctrl+Z right after it gives back the text
// area as it was, and the edits before it stay undoable. A conversion that
// fails changes nothing and adds no step.
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QtTest>

#include <malloc.h>

#include <cstddef>
#include <memory>

#include "platform/memo.h"
#include "tests/support/window_fixture.h"

namespace ruleweave::test {

namespace {

const QString kTyped = QStringLiteral("memo");

// `records` records of two fields: 1500 make 3001 lines, more than the text
// area takes in one go.
QByteArray table(int records) {
    // Each record ends in a line break, so table(2) is "行0,値", "行1,値" and nothing after the last
    // break.
    QByteArray text;
    for (int i = 0; i < records; ++i) {
        text += "行" + QByteArray::number(i) + ",値\n";
    }
    return text;
}

// The bytes the program has taken from the heap, those of large blocks
// mapped on their own included.
std::size_t heapInUse() {
    const struct mallinfo2 heap = ::mallinfo2();
    return heap.uordblks + heap.hblkhd;
}

// The key goes to the widget itself, so the text area's own shortcut handling is part of what is
// tested.
void undoByKey(Memo* memo) {
    QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
}

void undoByContextMenu(Memo* memo) {
    // createStandardContextMenu hands the menu over to the caller, so the unique_ptr deletes it,
    // together with its actions, when this helper returns.
    const std::unique_ptr<QMenu> menu(memo->createStandardContextMenu());
    QAction* undo = menu->findChild<QAction*>(QStringLiteral("edit-undo"));
    // QVERIFY returns from this helper on failure, which keeps a null action from being used
    // below; the calling test function still goes on to its own comparisons.
    QVERIFY(undo != nullptr);
    QVERIFY(undo->isEnabled());
    undo->trigger();
}

}  // namespace

class ConversionUndoTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        // The clipboard belongs to the application and outlives the window, so text left by an
        // earlier row would still be there. The "empty clipboard" row depends on this call.
        QGuiApplication::clipboard()->clear();
        m_fixture = std::make_unique<WindowFixture>();
        TF_Main& window = *m_fixture->window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.Memo1->setFocus();
        QTRY_VERIFY(window.Memo1->hasFocus());
        // This typing is the edit that precedes every conversion: the tests undo back to it and
        // then undo it as well.
        QTest::keyClicks(window.Memo1, kTyped);
        QCOMPARE(window.Memo1->toPlainText(), kTyped);
    }
    void cleanup() { m_fixture.reset(); }

    void oneStepGivesBackTheTextBeforeTheConversion_data() {
        QTest::addColumn<bool>("open");
        QTest::addColumn<int>("records");
        QTest::addColumn<bool>("contextMenu");
        QTest::newRow("Ctrl+I, Ctrl+Z") << false << 2 << false;
        QTest::newRow("開く, Ctrl+Z") << true << 2 << false;
        QTest::newRow("a long table") << false << 1500 << false;
        QTest::newRow("元に戻す") << false << 2 << true;
    }
    void oneStepGivesBackTheTextBeforeTheConversion() {
        QFETCH(bool, open);
        QFETCH(int, records);
        QFETCH(bool, contextMenu);
        TF_Main& window = *m_fixture->window;
        Memo* memo = window.Memo1;
        if (open) {
            m_fixture->open(m_fixture->writeFile(QStringLiteral("t.csv"), table(records)));
        } else {
            WindowFixture::putOnClipboard(table(records));
            QTest::keyClick(memo, Qt::Key_I, Qt::ControlModifier);
        }
        QVERIFY(m_fixture->messages.isEmpty());
        const QString converted = memo->toPlainText();
        // For 2 records this is 5: one break between the typed word and the table, and four
        // between the table's five lines (top edge, record, rule, record, bottom edge).
        QCOMPARE(converted.count(QLatin1Char('\n')), 2 * records + 1);
        QVERIFY(converted.startsWith(kTyped + QStringLiteral("\n┏")));

        if (contextMenu) {
            undoByContextMenu(memo);
        } else {
            undoByKey(memo);
        }
        QCOMPARE(memo->toPlainText(), kTyped);
        // The typing before it is undone next, and redo brings the table back.
        undoByKey(memo);
        // Only a shorter text is required, so the test does not fix how many typed characters one
        // undo step covers.
        QVERIFY(memo->toPlainText().size() < kTyped.size());
        // Two undos were made, so two redos are needed: the first returns the typing, the second
        // the table.
        memo->redo();
        memo->redo();
        QCOMPARE(memo->toPlainText(), converted);
    }

    // A table that is the only step (the window's first conversion, or one
    // after text with no undo behind it) is undone and redone as any other,
    // by the keys and by the menu items, however often, the text before it
    // untouched; its lines are no hand edit, undoing them is one.
    void theOnlyStepIsUndoneAndRedone_data() {
        QTest::addColumn<bool>("byKeys");
        QTest::addColumn<QString>("before");
        QTest::newRow("Ctrl+Z, Ctrl+Y") << true << QString();
        QTest::newRow("元に戻す, やり直し") << false << QString();
        QTest::newRow("after a line of text") << true << QStringLiteral("前の行");
    }
    void theOnlyStepIsUndoneAndRedone() {
        QFETCH(bool, byKeys);
        QFETCH(QString, before);
        TF_Main& window = *m_fixture->window;
        Memo* memo = window.Memo1;
        memo->setPlainText(before);
        QVERIFY(!memo->document()->isUndoAvailable());
        WindowFixture::putOnClipboard(table(1500));
        QTest::keyClick(memo, Qt::Key_I, Qt::ControlModifier);
        const QString converted = memo->toPlainText();
        QVERIFY(converted.startsWith(before.isEmpty() ? QStringLiteral("┏") : before + "\n┏"));
        QVERIFY(!memo->holdsHandEdits());
        const auto undo = [&] {
            byKeys ? QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier)
                   : window.Undo1->trigger();
        };
        const auto redo = [&] {
            byKeys ? QTest::keyClick(memo, Qt::Key_Y, Qt::ControlModifier)
                   : window.Redo1->trigger();
        };
        for (int round = 0; round < 2; ++round) {
            undo();
            QCOMPARE(memo->toPlainText(), before);
            QVERIFY(!window.Undo1->isEnabled() && window.Redo1->isEnabled());
            QVERIFY(memo->holdsHandEdits());
            redo();
            QCOMPARE(memo->toPlainText(), converted);
            QVERIFY(window.Undo1->isEnabled() && !window.Redo1->isEnabled());
            QVERIFY(!memo->holdsHandEdits());
        }
    }

    // Undoing a table that is the only step gives its memory back: the heap
    // holds less more than before the conversion than the table's text,
    // where the document's own undo keeps several times that for its redo.
    void undoingTheOnlyStepGivesItsMemoryBack() {
        TF_Main& window = *m_fixture->window;
        Memo* memo = window.Memo1;
        memo->clear();
        QByteArray text;
        for (int i = 0; i < 4999; ++i) {
            text += QByteArray::number(i) + ',' + QByteArray(200, 'v') + '\n';
        }
        const std::size_t before = heapInUse();
        WindowFixture::putOnClipboard(text);
        window.N13Click();
        QGuiApplication::clipboard()->clear();
        const auto tableBytes = static_cast<std::size_t>(memo->toPlainText().size()) * 2;
        QVERIFY(tableBytes > 2000000);
        window.Undo1Click();
        QCOMPARE(memo->toPlainText(), QString());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        const std::size_t after = heapInUse();
        QVERIFY2(after < before + tableBytes,
                 qPrintable(QStringLiteral("%1 bytes more").arg(qint64(after) - qint64(before))));
        window.Redo1Click();
        QCOMPARE(memo->toPlainText().size() * 2, qsizetype(tableBytes));
    }

    // Typing after the undo ends the redo, as after any undo.
    void anEditAfterTheUndoEndsItsRedo() {
        TF_Main& window = *m_fixture->window;
        Memo* memo = window.Memo1;
        memo->clear();
        WindowFixture::putOnClipboard(table(2));
        window.N13Click();
        window.Undo1Click();
        QVERIFY(window.Redo1->isEnabled());
        QTest::keyClicks(memo, QStringLiteral("x"));
        QVERIFY(!window.Redo1->isEnabled());
        window.Redo1Click();
        QCOMPARE(memo->toPlainText(), QStringLiteral("x"));
        window.Undo1Click();
        QCOMPARE(memo->toPlainText(), QString());
    }

    // Two conversions are two steps.
    void eachConversionIsItsOwnStep() {
        Memo* memo = m_fixture->window->Memo1;
        WindowFixture::putOnClipboard("a,b\n");
        m_fixture->window->N13Click();
        const QString first = memo->toPlainText();
        WindowFixture::putOnClipboard("c,d\n");
        m_fixture->window->N13Click();
        // The second table is added to the text and does not replace it, so the text must have
        // grown.
        QVERIFY(memo->toPlainText().size() > first.size());
        undoByKey(memo);
        QCOMPARE(memo->toPlainText(), first);
        undoByKey(memo);
        QCOMPARE(memo->toPlainText(), kTyped);
    }

    void aFailedConversionAddsNoStep_data() {
        QTest::addColumn<QString>("failure");
        QTest::newRow("text rejected") << "rejected";
        QTest::newRow("no text on the clipboard") << "empty clipboard";
        QTest::newRow("file missing") << "missing file";
        QTest::newRow("line type 5") << "line type";
    }
    void aFailedConversionAddsNoStep() {
        QFETCH(QString, failure);
        TF_Main& window = *m_fixture->window;
        Memo* memo = window.Memo1;
        if (failure == "rejected") {
            WindowFixture::putOnClipboard(QByteArray(300, 'x') + '\n');
            window.N13Click();
        } else if (failure == "empty clipboard") {
            window.N13Click();
        } else if (failure == "missing file") {
            m_fixture->open(m_fixture->path(QStringLiteral("none.csv")));
        } else {
            window.Conversion.LineType = 5;
            WindowFixture::putOnClipboard("a,b\n");
            window.N13Click();
        }
        // The line type failure is the one that reports no message; the other three must each
        // leave at least one.
        QCOMPARE(m_fixture->messages.isEmpty(), failure == "line type");
        QCOMPARE(memo->toPlainText(), kTyped);
        QVERIFY(memo->document()->isUndoAvailable());
        // A step added by the failed conversion would be used up by this Ctrl+Z, the text would
        // stay "memo", and the size check below would fail.
        undoByKey(memo);
        QVERIFY(memo->toPlainText().size() < kTyped.size());
    }

private:
    std::unique_ptr<WindowFixture> m_fixture;
};

}  // namespace ruleweave::test

QTEST_MAIN(ruleweave::test::ConversionUndoTest)
#include "conversion_undo_test.moc"
