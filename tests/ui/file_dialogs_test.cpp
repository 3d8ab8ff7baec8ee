/*
 * Opens the window's open dialog through N1 and its save dialog through N3, works them through
 * their child widgets, and checks labels, listed files, caption, messages and the bytes on disk.
 * The dialogs are modal, so scriptModal takes two functions, one that opens the dialog and one
 * that acts while it is up. What the second one sees goes into local variables captured by
 * reference, most of which are compared once the dialog has ended. Each test builds its own
 * WindowFixture, whose folder holds the files it reads and writes.
 */
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include "platform/memo.h"
#include "tests/support/modal_script.h"
#include "tests/support/window_fixture.h"

namespace ruleweave::test {

namespace {

// Stands before the full path of the chosen file in the caption.
const QString kCaptionPrefix = QStringLiteral("ruleweave  -  ");

QStringList comboItems(const QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) {
        items << combo->itemText(i);
    }
    return items;
}

// The names the dialog's file list shows, greyed ones left out.
QStringList listedNames(const QFileDialog& dialog) {
    // The name belongs to a child of Qt's own widget dialog, as do "fileTypeCombo" and
    // "fileNameEdit" below. A native dialog would not have these children, so the tests depend on
    // the widget one being shown.
    const auto* list = dialog.findChild<QListView*>(QStringLiteral("listView"));
    const QAbstractItemModel* model = list->model();
    QStringList names;
    // The list's root index is the folder on show; the model's top level would be the wrong place
    // to count rows.
    for (int row = 0; row < model->rowCount(list->rootIndex()); ++row) {
        const QModelIndex index = model->index(row, 0, list->rootIndex());
        // A row can be present but disabled, which is how the file model may show a name the
        // filter excludes. Such a name cannot be chosen, so it does not count as listed.
        if (model->flags(index).testFlag(Qt::ItemIsEnabled)) {
            names << index.data().toString();
        }
    }
    // Sorted so that the comparisons do not depend on the order of the view.
    names.sort();
    return names;
}

// Puts `text` into the name field and presses Enter, as a user does. The
// text goes in at once, so the completer's list does not open over the
// dialog and take the Enter key.
void typeName(QFileDialog& dialog, const QString& text) {
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    name->setText(text);
    QTest::keyClick(name, Qt::Key_Return);
}

}  // namespace

// Qt's file dialogs as the window shows them, driven on their widgets.
class FileDialogsTest : public QObject {
    Q_OBJECT

private slots:
    // The filter list shows each label once, as given, and "全てのファイル"
    // lists names without a dot too.
    void allFilesListsEveryName() {
        WindowFixture fixture;
        // Two of the names have no dot: a filter that took "*.*" literally would list a.csv and
        // b.txt and miss data and export_tsv.
        for (const char* name : {"a.csv", "b.txt", "data", "export_tsv"}) {
            fixture.writeFile(QString::fromLatin1(name), "x\n");
        }
        QStringList labels;
        QStringList csvNames;
        QStringList allNames;
        const bool ran = scriptModal<QFileDialog>(
            [&] { fixture.window->N1->trigger(); },
            [&](QFileDialog& dialog) {
                dialog.setDirectory(fixture.folder.path());
                auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
                labels = comboItems(types);
                // Qt's file model reads a folder in the background, so the list fills some time
                // after setDirectory() and has to be polled.
                QTRY_VERIFY(listedNames(dialog).contains(QStringLiteral("a.csv")));
                csvNames = listedNames(dialog);
                // Moves from the first filter to the second by key. A choice made by the user
                // emits the combo box's activated signal, which setCurrentIndex() does not.
                QTest::keyClick(types, Qt::Key_Down);
                // All four files written above have to appear; the names are read after the count
                // is reached, so that a half-updated list is not compared.
                QTRY_COMPARE(listedNames(dialog).size(), 4);
                allNames = listedNames(dialog);
            });

        QVERIFY(ran);
        QCOMPARE(labels,
                 QStringList({QStringLiteral("CSVファイル"), QStringLiteral("全てのファイル")}));
        QCOMPARE(csvNames, QStringList({QStringLiteral("a.csv")}));
        QCOMPARE(allNames, QStringList({QStringLiteral("a.csv"), QStringLiteral("b.txt"),
                                        QStringLiteral("data"), QStringLiteral("export_tsv")}));
        // No file was chosen in the dialog, so the caption still has no file name.
        QCOMPARE(fixture.window->windowTitle(), QStringLiteral("ruleweave"));
    }

    void saveDialogLabels() {
        WindowFixture fixture;
        fixture.window->Memo1->setPlainText(QStringLiteral("x"));
        // The window starts with N3 disabled and no paste has run to enable it, so it is enabled
        // by hand.
        fixture.window->N3->setEnabled(true);
        QStringList labels;
        const bool ran = scriptModal<QFileDialog>(
            [&] { fixture.window->N3->trigger(); },
            [&](QFileDialog& dialog) {
                labels = comboItems(dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo")));
            });
        QVERIFY(ran);
        QCOMPARE(labels, QStringList({QStringLiteral("テキストファイル（*.txt）"),
                                      QStringLiteral("全てのファイル（*.*）")}));
    }

    // A typed name that does not exist leaves the dialog: the caption names
    // it and the file message follows.
    void openTakesATypedNameThatDoesNotExist() {
        WindowFixture fixture;
        // The path lies in the fixture's folder, but no file is written there.
        const QString missing = fixture.path(QStringLiteral("missing.csv"));
        bool closed = false;
        const bool ran = scriptModal<QFileDialog>([&] { fixture.window->N1->trigger(); },
                                                  [&](QFileDialog& dialog) {
                                                      typeName(dialog, missing);
                                                      // Read inside the script, straight after Enter: had
                                                      // the dialog refused the name, it would still be
                                                      // visible here.
                                                      closed = !dialog.isVisible();
                                                  });

        QVERIFY(ran);
        QVERIFY(closed);
        QCOMPARE(fixture.window->windowTitle(), kCaptionPrefix + missing);
        QCOMPARE(fixture.messages,
                 QStringList({QStringLiteral("指定されたファイルまたはディレクトリがない")}));
    }

    // The second Save opens on the name the first one chose; Enter takes it.
    void saveOpensOnTheNameChosenLast() {
        // Both saves use the same window, since it is the name chosen earlier in that window that
        // the second dialog should show.
        WindowFixture fixture;
        TF_Main& window = *fixture.window;
        window.Memo1->setPlainText(QStringLiteral("first"));
        window.N3->setEnabled(true);
        QVERIFY(scriptModal<QFileDialog>(
            [&] { window.N3->trigger(); },
            [&](QFileDialog& dialog) { typeName(dialog, fixture.path(QStringLiteral("table"))); }));
        // "table" was typed without an extension, and the file is expected with .txt added.
        const QString saved = fixture.path(QStringLiteral("table.txt"));
        QCOMPARE(WindowFixture::readFile(saved), QByteArray("first"));

        window.Memo1->setPlainText(QStringLiteral("second"));
        // The second save meets the file from the first, so the overwrite question comes up; this
        // answer lets the save go ahead.
        fixture.answer = MessageBox::Result::Yes;
        QString shownName;
        QString shownFolder;
        QVERIFY(scriptModal<QFileDialog>([&] { window.N3->trigger(); },
                                         [&](QFileDialog& dialog) {
                                             auto* name = dialog.findChild<QLineEdit*>(
                                                 QStringLiteral("fileNameEdit"));
                                             // Name and folder are read before Enter, which ends
                                             // the dialog.
                                             shownName = name->text();
                                             shownFolder = dialog.directory().absolutePath();
                                             // Nothing is typed first, so the file that gets
                                             // written shows that the proposed name itself was
                                             // accepted.
                                             QTest::keyClick(name, Qt::Key_Return);
                                         }));
        QCOMPARE(shownName, QStringLiteral("table.txt"));
        // Both sides go through QDir::absolutePath() so that they are compared in the same form.
        QCOMPARE(shownFolder, QDir(fixture.folder.path()).absolutePath());
        QCOMPARE(fixture.messages,
                 QStringList({QStringLiteral("table.txt は既にあります。上書きしますか?")}));
        QCOMPARE(WindowFixture::readFile(saved), QByteArray("second"));
    }

    // Saving over a file that exists asks, in the real box: いいえ (clicked,
    // or Escape or Enter, the default) goes back to the dialog and leaves the
    // file byte for byte; はい replaces it. The name is typed without its
    // extension, which the question and the file have.
    void savingOverAFileAsks_data() {
        // Either the full text of a button, with its "&" mnemonic, or the name of a key to press.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("いいえ") << QStringLiteral("いいえ(&N)") << false;
        QTest::newRow("Escape") << QStringLiteral("Escape") << false;
        QTest::newRow("Enter") << QStringLiteral("Enter") << false;
        QTest::newRow("はい") << QStringLiteral("はい(&Y)") << true;
    }
    void savingOverAFileAsks() {
        QFETCH(QString, answer);
        QFETCH(bool, replaced);
        WindowFixture fixture;
        // With the responder emptied the question appears as a real QMessageBox, which the inner
        // script can drive; other tests here answer through the fixture instead.
        MessageBox::setResponder({});
        TF_Main& window = *fixture.window;
        // The length is given because the data holds a zero byte, where a plain string would end:
        // 2 bytes, 9 for "old table", 2 for the line end and 2 more make 15.
        const QByteArray old("\x82\xA0old table\r\n\x00\xFF", 15);
        const QString path = fixture.writeFile(QStringLiteral("mitsumori.txt"), old);
        window.Memo1->setPlainText(QStringLiteral("new table"));
        window.N3->setEnabled(true);

        QString question;
        QStringList buttons;
        QString defaultButton;
        bool backInDialog = false;
        const bool ran =
            scriptModal<QFileDialog>([&] { window.N3->trigger(); },
                                     [&](QFileDialog& dialog) {
                                         // The name is typed without a path, so the dialog has to
                                         // be in the folder that holds mitsumori.txt.
                                         dialog.setDirectory(fixture.folder.path());
                                         // A second modal script inside the first: Enter in the
                                         // save dialog opens the question, and the inner function
                                         // answers it while the dialog waits underneath.
                                         const bool asked = scriptModal<QMessageBox>(
                                             [&] { typeName(dialog, QStringLiteral("mitsumori")); },
                                             [&](QMessageBox& box) {
                                                 question = box.text();
                                                 for (QAbstractButton* button : box.buttons()) {
                                                     buttons << button->text();
                                                 }
                                                 // Read before any answer, since the box is gone
                                                 // afterwards.
                                                 defaultButton = box.defaultButton()->text();
                                                 if (answer == QLatin1String("Escape")) {
                                                     QTest::keyClick(&box, Qt::Key_Escape);
                                                 } else if (answer == QLatin1String("Enter")) {
                                                     // Sent to the box and not to a button, so that the
                                                     // default button takes it.
                                                     QTest::keyClick(&box, Qt::Key_Return);
                                                 } else {
                                                     for (QAbstractButton* button : box.buttons()) {
                                                         if (button->text() == answer) {
                                                             button->click();
                                                         }
                                                     }
                                                 }
                                             });
                                         // A failure here returns from this function alone, not
                                         // from the test; the comparisons after the outer script
                                         // still run.
                                         QVERIFY(asked);
                                         // Taken as soon as the question is answered: after a
                                         // refusal the save dialog is still open, after はい it has
                                         // closed.
                                         backInDialog = dialog.isVisible();
                                     });

        QVERIFY(ran);
        QCOMPARE(question, QStringLiteral("mitsumori.txt は既にあります。上書きしますか?"));
        // The order of the buttons in a message box depends on the platform's style, so they are
        // sorted before the comparison.
        buttons.sort();
        QCOMPARE(buttons, QStringList({QStringLiteral("いいえ(&N)"), QStringLiteral("はい(&Y)")}));
        QCOMPARE(defaultButton, QStringLiteral("いいえ(&N)"));
        QCOMPARE(backInDialog, !replaced);
        // After a refusal all 15 old bytes must be there, zero byte included.
        QCOMPARE(WindowFixture::readFile(path), replaced ? QByteArray("new table") : old);
    }

    // A name that exists nowhere is saved without a question.
    void savingANewFileAsksNothing() {
        WindowFixture fixture;
        TF_Main& window = *fixture.window;
        window.Memo1->setPlainText(QStringLiteral("x"));
        window.N3->setEnabled(true);
        // Shares the typed name's base but not its extension. If the save turned other.csv into
        // other.txt, it would meet this file and ask.
        fixture.writeFile(QStringLiteral("other.txt"), "old");
        QVERIFY(scriptModal<QFileDialog>(
            [&] { window.N3->trigger(); },
            [&](QFileDialog& dialog) {
                typeName(dialog, fixture.path(QStringLiteral("other")) + QStringLiteral(".csv"));
            }));
        // The overwrite question would be recorded here, so an empty list means that none was
        // asked.
        QCOMPARE(fixture.messages, QStringList());
        QCOMPARE(WindowFixture::readFile(fixture.path(QStringLiteral("other.csv"))),
                 QByteArray("x"));
    }
};

}  // namespace ruleweave::test

QTEST_MAIN(ruleweave::test::FileDialogsTest)
#include "file_dialogs_test.moc"
