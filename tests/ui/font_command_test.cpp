#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

#include <optional>

#include "core/cp932.h"
#include "platform/font_picker.h"
#include "platform/ini_file.h"
#include "platform/memo.h"
#include "platform/modal_dialogs.h"
#include "tests/support/modal_script.h"
#include "tests/support/window_fixture.h"

namespace ruleweave::test {

namespace {

template <typename Widget>
Widget* part(const FontPicker& picker, const char* name) {
    return picker.findChild<Widget*>(QString::fromLatin1(name));
}

void clickOk(FontPicker& picker) {
    QTest::mouseClick(picker.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
                      Qt::LeftButton);
}

// Chooses the combo box item whose text is `text` with the keyboard, which
// passes over separator lines.
void chooseItem(QComboBox* combo, const QString& text) {
    QVERIFY2(combo->findText(text) >= 0, qPrintable(text));
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Home);
    for (int i = 0; i < combo->count() && combo->currentText() != text; ++i) {
        QTest::keyClick(combo, Qt::Key_Down);
    }
    QCOMPARE(combo->currentText(), text);
}

}  // namespace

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

    // The real dialog: OK without a change keeps the face as the settings
    // file spelt it (also one known only through a substitution, or not
    // installed at all), the size and the style, and writes them back.
    void okWithoutChangeKeepsTheFont_data() {
        QTest::addColumn<QString>("face");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("style");
        QTest::newRow("designed") << QStringLiteral("ＭＳ ゴシック") << 9 << 0;
        QTest::newRow("proportional, bold italic") << QStringLiteral("ＭＳ Ｐゴシック") << 11 << 3;
        QTest::newRow("not installed, underlined") << QStringLiteral("Osaka－等幅") << 14 << 4;
    }
    void okWithoutChangeKeepsTheFont() {
        QFETCH(QString, face);
        QFETCH(int, size);
        QFETCH(int, style);
        WindowFixture fixture(QByteArray::fromStdString(
            utf8ToCp932(
                QStringLiteral("[Attribute]\r\nFontName=%1\r\nFontSize=%2\r\nFontStyle=%3\r\n")
                    .arg(face)
                    .arg(size)
                    .arg(style)
                    .toStdString())
                .bytes));
        const QString settings = fixture.window->settingsPath();
        std::unique_ptr<TF_Main>& window = fixture.window;
        const QFont before = window->Memo1->font();

        QString shownFace;
        QVERIFY(scriptModal<FontPicker>([&] { window->F1->trigger(); },
                                        [&](FontPicker& picker) {
                                            shownFace =
                                                part<QComboBox>(picker, "face")->currentText();
                                            clickOk(picker);
                                        }));

        QCOMPARE(shownFace, face);
        QCOMPARE(window->Memo1->font().family(), face);
        QCOMPARE(window->Memo1->font(), before);
        window.reset();
        const IniFile ini(settings);
        QCOMPARE(ini.readString(QStringLiteral("Attribute"), QStringLiteral("FontName"), {}), face);
        QCOMPARE(ini.readInteger(QStringLiteral("Attribute"), QStringLiteral("FontSize"), 0), size);
        QCOMPARE(ini.readInteger(QStringLiteral("Attribute"), QStringLiteral("FontStyle"), -1),
                 style);
    }

    // The dialog lists the faces that line tables up first, the monospaced
    // Japanese families by how few characters they draw at a wrong width,
    // then a line, the hint, and the proportional faces after it.
    void tableFacesComeFirst() {
        WindowFixture fixture;
        QStringList faces;
        int line = -1;
        QString hint;
        QVERIFY(scriptModal<FontPicker>(
            [&] { fixture.window->F1->trigger(); },
            [&](FontPicker& picker) {
                auto* combo = part<QComboBox>(picker, "face");
                for (int i = 0; i < combo->count(); ++i) {
                    faces << combo->itemText(i);
                    if (combo->itemData(i, Qt::AccessibleDescriptionRole).toString() ==
                        QLatin1String("separator")) {
                        line = i;
                    }
                }
                hint = part<QLabel>(picker, "faceHint")->text();
            }));

        QCOMPARE(faces.first(), QStringLiteral("ＭＳ ゴシック"));
        // By the names Qt lists them under, which follow the locale.
        const auto listed = [](const char* family) {
            return QFontInfo(QFont(QString::fromLatin1(family))).family();
        };
        const qsizetype ipa = faces.indexOf(listed("IPAGothic"));
        const qsizetype noto = faces.indexOf(listed("Noto Sans Mono CJK JP"));
        // IPAGothic misdraws ¥ ‾ −, Noto Greek, Cyrillic and more.
        QVERIFY(0 < ipa && ipa < noto && noto < line);
        QCOMPARE(faces.value(line + 1), QStringLiteral("ＭＳ Ｐゴシック"));
        for (const char* proportional : {"IPAPGothic", "Noto Sans CJK JP", "DejaVu Sans Mono"}) {
            QVERIFY2(faces.indexOf(listed(proportional)) > line, proportional);
        }
        QVERIFY(hint.contains(QStringLiteral("罫線")));
    }

    // Face, size, styles and colour picked on the real dialog reach the text
    // area on OK; Cancel after the same changes leaves everything as it was.
    void choicesOnTheDialog_data() {
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }
    void choicesOnTheDialog() {
        QFETCH(bool, ok);
        WindowFixture fixture;
        TF_Main& window = *fixture.window;
        const QFont before = window.Memo1->font();
        const QColor colorBefore = window.Memo1->palette().color(QPalette::Text);

        QVERIFY(scriptModal<FontPicker>(
            [&] { window.F1->trigger(); },
            [&](FontPicker& picker) {
                chooseItem(part<QComboBox>(picker, "face"), QStringLiteral("ＭＳ Ｐゴシック"));
                auto* size = part<QSpinBox>(picker, "size");
                size->selectAll();
                QTest::keyClicks(size, QStringLiteral("12"));
                QTest::mouseClick(part<QCheckBox>(picker, "bold"), Qt::LeftButton);
                QTest::mouseClick(part<QCheckBox>(picker, "strikeOut"), Qt::LeftButton);
                chooseItem(part<QComboBox>(picker, "color"), QStringLiteral("赤"));
                if (ok) {
                    clickOk(picker);
                } else {
                    picker.reject();
                }
            }));

        if (!ok) {
            QCOMPARE(window.Memo1->font(), before);
            QCOMPARE(window.Memo1->palette().color(QPalette::Text), colorBefore);
            return;
        }
        const QFont font = window.Memo1->font();
        QCOMPARE(font.family(), QStringLiteral("ＭＳ Ｐゴシック"));
        QCOMPARE(font.pointSize(), 12);
        QVERIFY(font.bold() && font.strikeOut() && !font.italic() && !font.underline());
        QCOMPARE(window.Memo1->palette().color(QPalette::Text), QColor(Qt::red));
    }
};

}  // namespace ruleweave::test

QTEST_MAIN(ruleweave::test::FontCommandTest)
#include "font_command_test.moc"
