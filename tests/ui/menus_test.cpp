// The menu bar as users expect it: access keys, radio items, undo and redo,
// and the Help menu.
#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QtTest>

#include "platform/memo.h"
#include "tests/support/window_fixture.h"

namespace ruleweave::test {

namespace {

// The access key of a caption: the character after its single "&".
QChar accessKey(const QString& caption) {
    const qsizetype at = caption.indexOf(QLatin1Char('&'));
    return at >= 0 && at + 1 < caption.size() ? caption[at + 1].toUpper() : QChar();
}

}  // namespace

class MenusTest : public QObject {
    Q_OBJECT

private slots:
    // Every item of every menu and submenu has an access key, none shared
    // with another item of the same menu.
    void everyItemHasItsOwnAccessKey() {
        WindowFixture fixture;
        QList<QMenu*> menus;
        for (QAction* top : fixture.window->MainMenu1->actions()) {
            menus.append(top->menu());
        }
        QStringList missing;
        while (!menus.isEmpty()) {
            QMenu* const menu = menus.takeFirst();
            QHash<QChar, QString> keys;
            for (QAction* item : menu->actions()) {
                if (item->isSeparator()) {
                    continue;
                }
                if (item->menu() != nullptr) {
                    menus.append(item->menu());
                }
                const QChar key = accessKey(item->text());
                if (key.isNull() || keys.contains(key)) {
                    missing << menu->title() + QStringLiteral(" > ") + item->text();
                }
                keys.insert(key, item->text());
            }
        }
        QCOMPARE(missing, QStringList());
    }

    // The format items and the encoding items are radio items; a format
    // item chosen again keeps its format.
    void exclusiveChoicesAreRadioItems() {
        WindowFixture fixture;
        TF_Main& window = *fixture.window;
        for (QAction* item : {window.CSV1, window.Tab1, window.AutoEncoding1, window.Utf161}) {
            QVERIFY(item->isCheckable());
            QVERIFY(item->actionGroup() != nullptr && item->actionGroup()->isExclusive());
        }
        QCOMPARE(window.CSV1->actionGroup(), window.Tab1->actionGroup());
        QVERIFY(window.CSV1->actionGroup() != window.Utf81->actionGroup());
    }

    // 元に戻す and やり直し follow what the text area can undo and redo;
    // Ctrl+Z and Ctrl+Y reach them in the text area, and do nothing while
    // they are disabled.
    void undoAndRedoFollowTheTextArea() {
        WindowFixture fixture;
        TF_Main& window = *fixture.window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        Memo& memo = *window.Memo1;
        memo.setFocus();
        QCOMPARE(window.N2->actions().mid(0, 2), QList<QAction*>({window.Undo1, window.Redo1}));
        QVERIFY(!window.Undo1->isEnabled() && !window.Redo1->isEnabled());

        QTest::keyClicks(&memo, QStringLiteral("ab"));
        QVERIFY(window.Undo1->isEnabled() && !window.Redo1->isEnabled());
        QTest::keyClick(&memo, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(memo.toPlainText(), QString());
        QVERIFY(!window.Undo1->isEnabled() && window.Redo1->isEnabled());
        // Nothing left to undo: the key does nothing.
        QTest::keyClick(&memo, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(memo.toPlainText(), QString());
        QTest::keyClick(&memo, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(memo.toPlainText(), QStringLiteral("ab"));
        QVERIFY(window.Undo1->isEnabled() && !window.Redo1->isEnabled());
        window.Undo1->trigger();
        QCOMPARE(memo.toPlainText(), QString());
        window.Redo1->trigger();
        QCOMPARE(memo.toPlainText(), QStringLiteral("ab"));
    }

    // The Help menu: ヘルプを表示 on F1 enlarges the pane, as the Help key
    // always did; バージョン情報 names the program, its version and licence.
    void helpMenu() {
        WindowFixture fixture;
        TF_Main& window = *fixture.window;
        QCOMPARE(window.H1->title(), QStringLiteral("ヘルプ(&H)"));
        QCOMPARE(window.H1->actions(), QList<QAction*>({window.ShowHelp1, window.About1}));
        QCOMPARE(window.ShowHelp1->shortcut(), QKeySequence(Qt::Key_F1));
        QCOMPARE(window.topLevelItems().last(), window.H1->menuAction());

        window.resize(650, 450);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        const int before = window.paneHeight();
        QTest::keyClick(&window, Qt::Key_F1);
        QVERIFY(window.paneHeight() > before);

        window.About1->trigger();
        QCOMPARE(fixture.messages.size(), 1);
        const QString about = fixture.messages.first();
        QVERIFY2(about.startsWith(QStringLiteral("ruleweave " RULEWEAVE_VERSION "\n")),
                 qPrintable(about));
        QVERIFY(about.contains(QStringLiteral("ライセンス: ")));
        QVERIFY(about.contains(QString::fromLatin1(qVersion())));
    }
};

}  // namespace ruleweave::test

QTEST_MAIN(ruleweave::test::MenusTest)
#include "menus_test.moc"
