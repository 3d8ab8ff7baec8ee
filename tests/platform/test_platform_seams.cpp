/*
 * Checks file name handling in the dialogs, the close guard, the cursor and the clipboard against
 * the platform layer. A responder set on the dialog class answers in place of the user, and
 * Execute turns that answer into its return value and FileName. The clipboard tests fill the
 * application's clipboard and read it through AnsiClipboard, whose block holds code page 932 bytes
 * and a closing zero.
 */
#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QWidget>
#include <QtTest>

#include "platform/ansi_clipboard.h"
#include "platform/close_guard.h"
#include "platform/modal_dialogs.h"
#include "platform/screen_cursor.h"

using namespace ruleweave;

class PlatformSeamsTest : public QObject {
    Q_OBJECT

private slots:
    void filtersBecomeQtNameFilters() {
        // The patterns themselves are carried over as written, so *.* stays *.*; only the bars and
        // semicolons give way to Qt's brackets and spaces.
        QCOMPARE(filterToQt(QStringLiteral("CSVファイル|*.csv|全てのファイル|*.*")),
                 QStringList({QStringLiteral("CSVファイル (*.csv)"),
                              QStringLiteral("全てのファイル (*.*)")}));
        QCOMPARE(filterToQt(QStringLiteral("Text|*.txt;*.log")),
                 QStringList({QStringLiteral("Text (*.txt *.log)")}));
    }

    void saveDialogAppendsTheDefaultExtension_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("no extension") << "/tmp/table" << "/tmp/table.txt";
        QTest::newRow("own extension") << "/tmp/table.csv" << "/tmp/table.csv";
        // The dot in a.b belongs to the folder, so the file name still counts as having no
        // extension.
        QTest::newRow("dot in folder") << "/tmp/a.b/table" << "/tmp/a.b/table.txt";
    }
    void saveDialogAppendsTheDefaultExtension() {
        QFETCH(QString, typed);
        QFETCH(QString, chosen);
        SaveDialog dialog(nullptr);
        dialog.DefaultExt = "txt";
        // The responder is set on the class, not on this dialog object. It returns the bare typed
        // name, and Execute adds the extension.
        SaveDialog::setResponder([&](const QString&) { return std::optional<QString>(typed); });
        QVERIFY(dialog.Execute());
        QCOMPARE(dialog.FileName, chosen);
        // An empty function removes the responder, so later save dialogs are not answered with
        // this row's name.
        SaveDialog::setResponder({});
    }

    void cancelledOpenDialogKeepsTheFileName() {
        OpenDialog dialog(nullptr);
        dialog.FileName = "/tmp/before.csv";
        // The empty optional stands for a cancelled dialog.
        OpenDialog::setResponder([](const QString&) { return std::optional<QString>(); });
        QVERIFY(!dialog.Execute());
        QCOMPARE(dialog.FileName, QString("/tmp/before.csv"));
        OpenDialog::setResponder({});
    }

    void closeGuardRefusesToCloseWhileDisabled() {
        QWidget window;
        auto* guard = new CloseGuard(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        guard->setCloseEnabled(false);
        // close() reports whether the window closed, and the same call must succeed once closing
        // is enabled again.
        QVERIFY(!window.close());
        QVERIFY(window.isVisible());
        guard->setCloseEnabled(true);
        QVERIFY(window.close());
        QVERIFY(!window.isVisible());
    }

    void screenCursorIsSetNotStacked() {
        ScreenCursor::set(ScreenCursor::Shape::HourGlass);
        ScreenCursor::set(ScreenCursor::Shape::HourGlass);
        QCOMPARE(ScreenCursor::current(), ScreenCursor::Shape::HourGlass);
        // One Default undoes both HourGlass calls, which holds only if the second call added no
        // entry to Qt's stack of override cursors.
        ScreenCursor::set(ScreenCursor::Shape::Default);
        QCOMPARE(ScreenCursor::current(), ScreenCursor::Shape::Default);
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }

    void clipboardTextComesInCodePage932() {
        QGuiApplication::clipboard()->setText(QStringLiteral("東京,ｶﾅ\r\n☃"));
        AnsiClipboard clipboard;
        const std::optional<std::string> block = clipboard.ansiTextBlock();
        QVERIFY(block.has_value());
        // 東京 ｶﾅ in code page 932; the snowman has no place there and becomes '?'.
        QCOMPARE(QByteArray::fromStdString(*block),
                 QByteArray("\x93\x8c\x8b\x9e,\xb6\xc5\r\n?", 10) + QByteArray(1, '\0'));
    }

    void clipboardWithoutTextHasNoBlock() {
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QGuiApplication::clipboard()->setImage(picture);
        AnsiClipboard clipboard;
        // No text gives no block at all, rather than a block holding only the terminator.
        QVERIFY(!clipboard.ansiTextBlock().has_value());
        QGuiApplication::clipboard()->clear();
        QVERIFY(!clipboard.ansiTextBlock().has_value());
    }
};

QTEST_MAIN(PlatformSeamsTest)
#include "test_platform_seams.moc"
