// The table's width beside a mail's, in the status bar after each
// conversion, and tables fitted to that width.
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QSpinBox>
#include <QtTest>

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
};

}  // namespace ruleweave::test

QTEST_MAIN(ruleweave::test::MailCommandsTest)
#include "mail_commands_test.moc"
