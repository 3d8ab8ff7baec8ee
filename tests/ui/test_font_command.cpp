#include <QAction>
#include <QtTest>

#include <optional>

#include "platform/memo.h"
#include "platform/modal_dialogs.h"
#include "tests/support/window_fixture.h"

using namespace ruleweave;
using ruleweave::testing::WindowFixture;

class FontCommandTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { FontDialog::setResponder({}); }

    // The dialog opens on the text area's face, size and style; Cancel
    // leaves the text area's font and colour as they were.
    void cancelChangesNothing() {
        WindowFixture fixture;
        TF_Main& window = *fixture.window;
        QFont font(QStringLiteral("ＭＳ 明朝"), 14);
        font.setItalic(true);
        window.Memo1->setFont(font);
        // Each role its own colour: the dialog's first colour is the window's text colour.
        QPalette windowColours = window.palette();
        windowColours.setColor(QPalette::WindowText, QColor(0x12, 0x34, 0x56));
        windowColours.setColor(QPalette::Text, QColor(0x65, 0x43, 0x21));
        windowColours.setColor(QPalette::ButtonText, QColor(0x0a, 0x0b, 0x0c));
        windowColours.setColor(QPalette::HighlightedText, QColor(0xc0, 0xb0, 0xa0));
        window.setPalette(windowColours);
        const QPalette palette = window.Memo1->palette();
        std::optional<DialogFont> shown;
        FontDialog::setResponder([&shown](const DialogFont& offered) {
            shown = offered;
            return std::optional<DialogFont>();
        });

        window.F1->trigger();

        QVERIFY(shown);
        QCOMPARE(shown->font.family(), QStringLiteral("ＭＳ 明朝"));
        QCOMPARE(shown->font.pointSize(), 14);
        QVERIFY(shown->font.italic() && !shown->font.bold());
        QCOMPARE(shown->color, QColor(0x12, 0x34, 0x56));
        QCOMPARE(window.Memo1->font(), font);
        QCOMPARE(window.Memo1->palette(), palette);
    }

    // OK gives the text area the whole font, colour included. The dialog
    // keeps that colour, but opens again on the text area's face, size and style.
    void okGivesTheTextAreaTheWholeFont() {
        WindowFixture fixture;
        TF_Main& window = *fixture.window;
        QFont chosen(QStringLiteral("IPAGothic"), 11);
        chosen.setBold(true);
        chosen.setStrikeOut(true);
        FontDialog::setResponder([&chosen](const DialogFont&) {
            return std::optional<DialogFont>(DialogFont{chosen, Qt::red});
        });

        window.F1->trigger();

        QCOMPARE(window.Memo1->font(), chosen);
        QCOMPARE(window.Memo1->palette().color(QPalette::Text), QColor(Qt::red));

        const QFont typed(QStringLiteral("ＭＳ ゴシック"), 9);
        window.Memo1->setFont(typed);
        std::optional<DialogFont> shown;
        FontDialog::setResponder([&shown](const DialogFont& offered) {
            shown = offered;
            return std::optional<DialogFont>();
        });
        window.F1->trigger();
        QVERIFY(shown);
        QCOMPARE(shown->font.family(), QStringLiteral("ＭＳ ゴシック"));
        QCOMPARE(shown->font.pointSize(), 9);
        QVERIFY(!shown->font.bold() && !shown->font.strikeOut());
        QCOMPARE(shown->color, QColor(Qt::red));
    }

    // The style bits that select nothing, kept from the settings file, go
    // once a font is chosen: the chosen font has only the four styles.
    void aChosenFontDropsTheSpareStyleBits() {
        WindowFixture fixture("[Attribute]\r\nFontStyle=$31\r\n");
        const QString settings = fixture.window->settingsPath();
        QFont chosen(QStringLiteral("IPAGothic"), 10);
        chosen.setItalic(true);
        FontDialog::setResponder([&chosen](const DialogFont&) {
            return std::optional<DialogFont>(DialogFont{chosen, Qt::black});
        });

        fixture.window->F1->trigger();
        fixture.window.reset();

        QVERIFY(WindowFixture::readFile(settings).contains("\r\nFontStyle=2\r\n"));
    }
};

QTEST_MAIN(FontCommandTest)
#include "test_font_command.moc"
