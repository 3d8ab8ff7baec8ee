// The table's width beside a mail's, in the status bar after each
// conversion, and tables fitted to that width.
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QSpinBox>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

#include <memory>

#include "platform/memo.h"
#include "platform/status_bar.h"
#include "tests/support/modal_script.h"
#include "tests/support/window_fixture.h"
#include "ui/mail_width_dialog.h"

namespace ruleweave::test {

namespace {

// 31 half-width columns in line type 4: |りんご|青森産の早生ふじで甘い|
const QString kRemarks = QStringLiteral("品名,備考\nりんご,青森産の早生ふじで甘い\n");

void importText(TF_Main& window, const QString& text) {
    window.Memo1->clear();
    QGuiApplication::clipboard()->setText(text);
    window.N13Click();
}

// In half-width columns: a character beyond ASCII here is full-width.
int widestLine(const QString& text) {
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        int width = 0;
        for (const QChar c : line) {
            width += c.unicode() < 0x80 ? 1 : 2;
        }
        widest = std::max(widest, width);
    }
    return widest;
}

// As the Edit menu opens: the table items enabled where the cursor meets a table.
void chooseFromEditMenu(TF_Main& window, QAction* item) {
    emit window.N2->aboutToShow();
    item->trigger();
}

bool typeMailWidth(TF_Main& window, const QString& typed) {
    return scriptModal<MailWidthDialog>([&] { window.MailWidth1->trigger(); },
                                        [&](MailWidthDialog& dialog) {
                                            QCOMPARE(dialog.windowTitle(),
                                                     QStringLiteral("メールの折り返し幅"));
                                            QTest::keyClicks(dialog.widthBox(), typed);
                                            QTest::keyClick(dialog.widthBox(), Qt::Key_Return);
                                        });
}

}  // namespace

class MailCommandsTest : public QObject {
    Q_OBJECT

private slots:
    // The width after every conversion, and where it passes the mail's, by how
    // much; 0 checks nothing.
    void statusBarShowsTheWidthBesideTheMails() {
        WindowFixture fixture;
        TF_Main& window = *fixture.window;
        window.Conversion.LineType = 4;
        QCOMPARE(window.mailWidth(), 76);
        importText(window, kRemarks);
        QCOMPARE(window.StatusBar1->panelText(2), QStringLiteral("幅 31"));

        QCOMPARE(window.MailWidth1->text(), QStringLiteral("メールの折り返し幅(&L)..."));
        QVERIFY(typeMailWidth(window, QStringLiteral("30")));
        QCOMPARE(window.mailWidth(), 30);
        importText(window, kRemarks);
        QCOMPARE(window.StatusBar1->panelText(2), QStringLiteral("幅 31 > 30"));
        QVERIFY(typeMailWidth(window, QStringLiteral("0")));
        importText(window, kRemarks);
        QCOMPARE(window.StatusBar1->panelText(2), QStringLiteral("幅 31"));
    }

    // Fitted, the remark wraps and the table keeps within the width; where no
    // choice fits, the status bar says so.
    void fittingWrapsTheWidestColumn() {
        WindowFixture fixture;
        TF_Main& window = *fixture.window;
        window.Conversion.LineType = 4;
        window.selectMailWidth(25);
        QCOMPARE(window.FitToMail1->text(), QStringLiteral("メール幅に収める(&I)"));
        window.FitToMail1->trigger();
        QVERIFY(window.FitToMail1->isChecked());
        importText(window, kRemarks);
        QCOMPARE(window.Memo1->toPlainText(), QStringLiteral("+------+----------------+\n"
                                                             "|品名  |備考            |\n"
                                                             "+------+----------------+\n"
                                                             "|りんご|青森産の早生ふじ|\n"
                                                             "|      |で甘い          |\n"
                                                             "+------+----------------+\n"));
        QCOMPARE(window.StatusBar1->panelText(2), QStringLiteral("幅 25"));

        // Each column one glyph wide still holds a full-width character.
        window.selectMailWidth(6);
        importText(window, kRemarks);
        QCOMPARE(widestLine(window.Memo1->toPlainText()), 7);
        QCOMPARE(window.StatusBar1->panelText(2), QStringLiteral("幅 7 > 6 収まりません"));
    }

    // Counted after every conversion; replaced where the item is checked,
    // before the table is measured; what has no safe form is kept, counted.
    void charactersMailBreaksAreCountedAndReplaced() {
        WindowFixture fixture;
        TF_Main& window = *fixture.window;
        window.Conversion.LineType = 4;
        const QString breaking = QStringLiteral("品名,備考\n①,ﾃｽﾄ\n髙橋,～\n");
        importText(window, breaking);
        QCOMPARE(window.StatusBar1->panelText(3), QStringLiteral("機種依存文字 5"));
        QVERIFY(window.Memo1->toPlainText().contains(QStringLiteral("|①  |ﾃｽﾄ |")));

        QCOMPARE(window.MailSafe1->text(), QStringLiteral("メール向けの文字にする(&J)"));
        window.MailSafe1->trigger();
        QVERIFY(window.MailSafe1->isChecked());
        importText(window, breaking);
        // "(1)" reads as a number (-1, as accounts write it): aligned right.
        QCOMPARE(window.Memo1->toPlainText(), QStringLiteral("+----+------+\n"
                                                             "|品名|備考  |\n"
                                                             "+----+------+\n"
                                                             "| (1)|テスト|\n"
                                                             "+----+------+\n"
                                                             "|髙橋|〜    |\n"
                                                             "+----+------+\n"));
        QCOMPARE(window.StatusBar1->panelText(3), QStringLiteral("機種依存文字 1"));
        QCOMPARE(window.StatusBar1->panelText(2), QStringLiteral("幅 13"));
    }

    // The table the selection meets is written again in its own line type,
    // its columns evened on the new forms; the text around it and the table
    // it does not meet stay; one undo gives it all back.
    void tablesInTheSelectionAreReplacedInPlace() {
        WindowFixture fixture;
        TF_Main& window = *fixture.window;
        const QString before = QStringLiteral(
            "宛先各位\n"
            "+----+----+\n"
            "|①  |ﾃｽﾄ |\n"
            "+----+----+\n"
            "|㈱  |№1  |\n"
            "+----+----+\n"
            "以上\n"
            "┏━━┓\n"
            "┃㍉┃\n"
            "┗━━┛\n");
        window.Memo1->setPlainText(before);
        QTextCursor cursor = window.Memo1->textCursor();
        cursor.setPosition(before.indexOf(QStringLiteral("ﾃｽﾄ")));
        cursor.setPosition(before.indexOf(QStringLiteral("№")), QTextCursor::KeepAnchor);
        window.Memo1->setTextCursor(cursor);

        QCOMPARE(window.MailSafeTables1->text(),
                 QStringLiteral("メール向けの文字に置き換える(&K)"));
        chooseFromEditMenu(window, window.MailSafeTables1);
        QCOMPARE(window.Memo1->toPlainText(), QStringLiteral("宛先各位\n"
                                                             "+----+------+\n"
                                                             "| (1)|テスト|\n"
                                                             "+----+------+\n"
                                                             "|(株)|No.1  |\n"
                                                             "+----+------+\n"
                                                             "以上\n"
                                                             "┏━━┓\n"
                                                             "┃㍉┃\n"
                                                             "┗━━┛\n"));
        QCOMPARE(window.StatusBar1->panelText(3), QStringLiteral("機種依存文字 0"));

        window.Undo1->trigger();
        QCOMPARE(window.Memo1->toPlainText(), before);
        QVERIFY(!window.Memo1->document()->isUndoAvailable());

        // The cursor in the heavy table: its glyphs, and nothing else, change.
        cursor.setPosition(before.indexOf(QStringLiteral("㍉")));
        window.Memo1->setTextCursor(cursor);
        chooseFromEditMenu(window, window.MailSafeTables1);
        QVERIFY(
            window.Memo1->toPlainText().endsWith(QStringLiteral("以上\n"
                                                                "┏━━┓\n"
                                                                "┃ミリ┃\n"
                                                                "┗━━┛\n")));
        QVERIFY(window.Memo1->toPlainText().startsWith(
            before.left(before.indexOf(QStringLiteral("以上")))));

        // Outside every table the item is greyed, as the other table items are.
        cursor.setPosition(before.indexOf(QStringLiteral("以上")));
        window.Memo1->setTextCursor(cursor);
        emit window.N2->aboutToShow();
        QVERIFY(!window.MailSafeTables1->isEnabled());
        const std::unique_ptr<QMenu> menu(window.Memo1->createContextMenu());
        QVERIFY(menu->actions().contains(window.MailSafeTables1));
    }
};

}  // namespace ruleweave::test

QTEST_MAIN(ruleweave::test::MailCommandsTest)
#include "mail_commands_test.moc"
