/*
 * Opens the line-type dialog from the main window's menu and checks which type it starts on, what
 * OK applies and what leaves the settings as they were. Each test hands a script to openDialog,
 * which runs it inside the dialog's own modal loop and returns once the dialog is hidden. The
 * scripts click and note what they see in local variables; the comparisons come after the dialog
 * has closed. A fresh window and dialog are made before each test row, and the dialog is reached
 * through the global F_TypSelect.
 */
#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

#include "platform/memo.h"
#include "platform/status_bar.h"
#include "tests/support/window_fixture.h"
#include "ui/U_TypeSelect.h"
#include "ui/picture.h"

namespace ruleweave::test {

namespace {

QList<QRadioButton*> radioButtons(const TF_TypSelect& dialog) {
    return {dialog.RadioButton1, dialog.RadioButton2, dialog.RadioButton3, dialog.RadioButton4};
}

// The numbers of the checked radio buttons, "3" when only the third is.
QString checkedButtons(const TF_TypSelect& dialog) {
    // Every button is looked at, so two checked at once would read as "13" and none as an empty
    // string, and neither equals a single expected digit.
    QString checked;
    for (int n = 1; n <= 4; ++n) {
        if (radioButtons(dialog)[n - 1]->isChecked()) {
            checked += QString::number(n);
        }
    }
    return checked;
}

// `n` runs from 1 to 4. The tests use 0 for no picture and must not pass it here, since at()
// asserts on an index of -1.
Picture* picture(const TF_TypSelect& dialog, int n) {
    return QList<Picture*>{dialog.Image1, dialog.Image2, dialog.Image3, dialog.Image4}.at(n - 1);
}

}  // namespace

class LineTypeDialogTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        m_fixture = std::make_unique<WindowFixture>();
        F_TypSelect = new TF_TypSelect(m_fixture->window.get());
        window().Memo1->setPlainText(QStringLiteral("the table already shown"));
    }
    void cleanup() {
        // The pointer is cleared before the window is destroyed, so that it does not outlast the
        // window the dialog was made with.
        F_TypSelect = nullptr;
        m_fixture.reset();
    }

    // Whatever was checked when it last closed, the dialog opens on the
    // current line type, or on type 1 for one outside 1 to 4, with the focus on OK.
    void opensOnTheCurrentLineType_data() {
        QTest::addColumn<int>("lineType");
        QTest::addColumn<QString>("checked");
        QTest::newRow("1") << 1 << "1";
        QTest::newRow("2") << 2 << "2";
        QTest::newRow("3") << 3 << "3";
        QTest::newRow("4") << 4 << "4";
        // The button shown falls back to type 1 here, while the test still expects LineType itself
        // to stay 0 or 5 after the dialog closes.
        QTest::newRow("0") << 0 << "1";
        QTest::newRow("5") << 5 << "1";
    }
    void opensOnTheCurrentLineType() {
        QFETCH(int, lineType);
        QFETCH(QString, checked);
        window().Conversion.LineType = lineType;
        window().StatusBar1->setPanelText(1, QStringLiteral("before"));
        // A button other than the expected one is left checked: 4 for each row but type 4, which
        // gets 2. Opening has to move the mark, or the old one shows up in `shown`.
        F_TypSelect->RadioButton4->setChecked(lineType != 4);
        F_TypSelect->RadioButton2->setChecked(lineType == 4);

        QString shown;
        QWidget* focus = nullptr;
        openDialog([&](TF_TypSelect& dialog) {
            shown = checkedButtons(dialog);
            focus = dialog.focusWidget();
            QTest::mouseClick(dialog.Button3, Qt::LeftButton);
        });

        QCOMPARE(shown, checked);
        QCOMPARE(focus, F_TypSelect->Button1);
        QCOMPARE(window().Conversion.LineType, lineType);
        QCOMPARE(window().StatusBar1->panelText(1), QStringLiteral("before"));
    }

    // A picture checks its radio button and nothing else; OK then sets the
    // line type and panel 1 and closes, leaving the text area alone.
    void okAppliesTheCheckedType_data() {
        QTest::addColumn<int>("lineType");
        QTest::addColumn<int>("clicked");
        QTest::addColumn<bool>("byEnter");
        QTest::addColumn<int>("applied");
        QTest::addColumn<QString>("panel1");
        QTest::newRow("picture 4") << 1 << 4 << false << 4 << QStringLiteral("罫線ﾀｲﾌﾟ４");
        QTest::newRow("picture 1") << 3 << 1 << false << 1 << QStringLiteral("罫線ﾀｲﾌﾟ１");
        QTest::newRow("picture 2, Enter") << 1 << 2 << true << 2 << QStringLiteral("罫線ﾀｲﾌﾟ２");
        QTest::newRow("picture 3") << 1 << 3 << false << 3 << QStringLiteral("罫線ﾀｲﾌﾟ３");
        QTest::newRow("unchanged") << 3 << 0 << false << 3 << QStringLiteral("罫線ﾀｲﾌﾟ３");
        // The dialog opens on type 1 for 5, so OK without a click turns 5 into 1.
        QTest::newRow("outside 1 to 4") << 5 << 0 << true << 1 << QStringLiteral("罫線ﾀｲﾌﾟ１");
    }
    void okAppliesTheCheckedType() {
        QFETCH(int, lineType);
        QFETCH(int, clicked);
        QFETCH(bool, byEnter);
        QFETCH(int, applied);
        QFETCH(QString, panel1);
        window().Conversion.LineType = lineType;
        window().StatusBar1->setPanelText(1, QStringLiteral("before"));

        QString afterClick;
        bool openAfterClick = false;
        int lineTypeAfterClick = 0;
        bool closedByOk = false;
        openDialog([&](TF_TypSelect& dialog) {
            if (clicked != 0) {
                QTest::mouseClick(picture(dialog, clicked), Qt::LeftButton);
            }
            afterClick = checkedButtons(dialog);
            openAfterClick = dialog.isVisible();
            lineTypeAfterClick = window().Conversion.LineType;
            if (byEnter) {
                QTest::keyClick(dialog.Button1, Qt::Key_Return);
            } else {
                QTest::mouseClick(dialog.Button1, Qt::LeftButton);
            }
            // Read inside the script, because openDialog closes a dialog that is still open and it
            // would look closed either way afterwards.
            closedByOk = !dialog.isVisible();
        });

        if (clicked != 0) {
            QCOMPARE(afterClick, QString::number(clicked));
        }
        QVERIFY(openAfterClick);
        QCOMPARE(lineTypeAfterClick, lineType);
        QVERIFY(closedByOk);
        QCOMPARE(window().Conversion.LineType, applied);
        QCOMPARE(window().StatusBar1->panelText(1), panel1);
        QCOMPARE(window().Memo1->toPlainText(), QStringLiteral("the table already shown"));
    }

    // Cancel and the close box change nothing outside the dialog; Escape,
    // and Enter away from the buttons, do not close it.
    void cancelAndTheCloseBoxChangeNothing_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancel") << "cancel";
        QTest::newRow("close box") << "close box";
        QTest::newRow("Escape, Enter on a radio button, then Cancel") << "keys";
    }
    void cancelAndTheCloseBoxChangeNothing() {
        QFETCH(QString, how);
        // Type 5 is one that OK cannot leave in place, as it applies 1 to 4; finding 5 afterwards
        // shows that nothing was applied.
        window().Conversion.LineType = 5;
        window().StatusBar1->setPanelText(1, QStringLiteral("　"));

        // Stays true in the rows that press no keys, so the check below holds for them.
        bool openAfterKeys = true;
        bool closed = false;
        openDialog([&](TF_TypSelect& dialog) {
            QTest::mouseClick(dialog.Image4, Qt::LeftButton);
            if (how == QLatin1String("close box")) {
                dialog.close();
            } else {
                if (how == QLatin1String("keys")) {
                    // A plain QDialog rejects itself on Escape and clicks its default button on
                    // Enter, so this dialog has to hold back both. Focus leaves the buttons before
                    // Enter, since a focused button may take that key itself.
                    QTest::keyClick(dialog.Button1, Qt::Key_Escape);
                    dialog.RadioButton4->setFocus();
                    QTest::keyClick(dialog.RadioButton4, Qt::Key_Return);
                    openAfterKeys = dialog.isVisible();
                }
                QTest::mouseClick(dialog.Button3, Qt::LeftButton);
            }
            closed = !dialog.isVisible();
        });

        QVERIFY(openAfterKeys);
        QVERIFY(closed);
        QCOMPARE(window().Conversion.LineType, 5);
        QCOMPARE(window().StatusBar1->panelText(1), QStringLiteral("　"));
    }

private:
    TF_Main& window() { return *m_fixture->window; }

    // Chooses the line-type item of the Settings menu and runs `script` in
    // the open modal dialog. A dialog the script leaves open is closed after
    // it, so that a failing test cannot hang.
    void openDialog(const std::function<void(TF_TypSelect&)>& script) {
        bool ran = false;
        // The timer is queued before the menu item is triggered, because trigger() does not return
        // until the modal dialog closes. The callback then runs in the dialog's own event loop.
        QTimer::singleShot(0, this, [&] {
            TF_TypSelect* dialog = F_TypSelect;
            ran = QApplication::activeModalWidget() == dialog;
            if (ran) {
                script(*dialog);
            }
            if (dialog->isVisible()) {
                dialog->reject();
            }
        });
        window().T1->trigger();
        QVERIFY2(ran, "the line-type dialog did not open modally");
        QVERIFY(!F_TypSelect->isVisible());
    }

    std::unique_ptr<WindowFixture> m_fixture;
};

}  // namespace ruleweave::test

QTEST_MAIN(ruleweave::test::LineTypeDialogTest)
#include "line_type_dialog_test.moc"
