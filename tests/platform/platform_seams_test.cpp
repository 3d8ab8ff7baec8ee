/*
 * Checks the platform wrappers (file, font and message dialogs, close guard, screen cursor,
 * clipboard) against the Qt objects beneath them. No dialog here waits for a user. An AnswerScope
 * on a dialog type hands Execute a file name in place of the dialog, while one on ModalRun
 * receives the QDialog the wrapper has built, so its settings can be read before a result code is
 * returned. A scope must be alive when Execute or show is called, so it is declared first. The
 * clipboard tests put data on the application's own clipboard and read it back through
 * AnsiClipboard.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <QWidget>
#include <QtTest>

#include "platform/ansi_clipboard.h"
#include "platform/close_guard.h"
#include "platform/font_picker.h"
#include "platform/message_box.h"
#include "platform/modal_dialogs.h"
#include "platform/modal_run.h"
#include "platform/screen_cursor.h"
#include "tests/support/answer_scope.h"

namespace ruleweave::test {

// QTest runs the private slots in the order they are declared, on one object, and a slot ending in
// _data supplies the rows for the slot of the same name. The members and the clipboard therefore
// carry over from one test to the next, and a test sets up what it needs itself.
class PlatformSeamsTest : public QObject {
    Q_OBJECT

private slots:
    // The filter string alternates captions and patterns, split at the bars. A pattern of *.* has
    // to become a plain *, since a Qt wildcard with a dot in it would leave out names without one.
    void filtersBecomeQtNameFilters() {
        QCOMPARE(filterToQt(QStringLiteral("CSVファイル|*.csv|全てのファイル|*.*")),
                 QStringList({QStringLiteral("CSVファイル (*.csv)"),
                              QStringLiteral("全てのファイル (*)")}));
        // Several patterns under one caption are parted by semicolons on the way in and by spaces
        // in a Qt name filter.
        QCOMPARE(filterToQt(QStringLiteral("Text|*.txt;*.log")),
                 QStringList({QStringLiteral("Text (*.txt *.log)")}));
    }

    void saveDialogAppendsTheDefaultExtension_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("no extension") << "/tmp/table"
                                      << "/tmp/table.txt";
        QTest::newRow("own extension") << "/tmp/table.csv"
                                       << "/tmp/table.csv";
        // The extension has to be looked for in the last path component only: a search of the
        // whole path would take the dot of a.b for one and leave the name as typed.
        QTest::newRow("dot in folder") << "/tmp/a.b/table"
                                       << "/tmp/a.b/table.txt";
    }
    void saveDialogAppendsTheDefaultExtension() {
        QFETCH(QString, typed);
        QFETCH(QString, chosen);
        SaveDialog dialog(nullptr);
        dialog.DefaultExt = "txt";
        // The answer is the name as typed, so an extension found in FileName afterwards was added
        // by Execute and not by the dialog.
        const AnswerScope<SaveDialog> answer(
            [&](const QString&) { return std::optional<QString>(typed); });
        QVERIFY(dialog.Execute());
        QCOMPARE(dialog.FileName, chosen);
    }

    void cancelledOpenDialogKeepsTheFileName() {
        OpenDialog dialog(nullptr);
        dialog.FileName = "/tmp/before.csv";
        // An empty optional stands for a cancelled dialog. Execute then returns false and must
        // leave FileName alone.
        const AnswerScope<OpenDialog> answer(
            [](const QString&) { return std::optional<QString>(); });
        QVERIFY(!dialog.Execute());
        QCOMPARE(dialog.FileName, QString("/tmp/before.csv"));
    }

    // The real Qt dialogs, set up as the wrappers set them up, answered in
    // place of their event loop.
    void realSaveDialogReplacesFilesWithoutAsking() {
        SaveDialog dialog(nullptr);
        dialog.DefaultExt = "txt";
        dialog.Filter = QStringLiteral("テキスト|*.txt|全て|*.*");
        const QString typed = m_folder.filePath(QStringLiteral("table"));
        bool looked = false;
        const AnswerScope<ModalRun> answer([&](QDialog& shown) {
            auto* files = qobject_cast<QFileDialog*>(&shown);
            // Some other kind of dialog is turned down, which makes Execute fail, and looked stays
            // false.
            if (files == nullptr) {
                return int(QDialog::Rejected);
            }
            looked = true;
            // QCOMPARE and QVERIFY leave the function with a bare return when they fail, which a
            // lambda returning int can't hold. The inner lambda returns nothing, so a failed check
            // ends only that lambda and the dialog is still answered.
            [&] {
                QCOMPARE(files->acceptMode(), QFileDialog::AcceptSave);
                QCOMPARE(files->fileMode(), QFileDialog::AnyFile);
                QVERIFY(files->testOption(QFileDialog::DontConfirmOverwrite));
                QCOMPARE(files->nameFilters(), QStringList({QStringLiteral("テキスト (*.txt)"),
                                                            QStringLiteral("全て (*)")}));
            }();
            files->selectFile(typed);
            return int(QDialog::Accepted);
        });
        QVERIFY(dialog.Execute());
        QVERIFY(looked);
        QCOMPARE(dialog.FileName, typed + QStringLiteral(".txt"));
    }

    void realOpenDialogOpensAnExistingFile() {
        OpenDialog dialog(nullptr);
        dialog.Filter = QStringLiteral("CSVファイル|*.csv|全てのファイル|*.*");
        const QString before = m_folder.filePath(QStringLiteral("before.csv"));
        // Opening for writing creates an empty file, and the temporary QFile closes it at the end
        // of the statement. Both files have to exist for this to be a choice among existing files.
        QFile(before).open(QIODevice::WriteOnly);
        dialog.FileName = before;
        const QString chosen = m_folder.filePath(QStringLiteral("chosen.csv"));
        QFile(chosen).open(QIODevice::WriteOnly);
        const AnswerScope<ModalRun> answer([&](QDialog& shown) {
            auto* files = qobject_cast<QFileDialog*>(&shown);
            if (files == nullptr) {
                return int(QDialog::Rejected);
            }
            [&] {
                QCOMPARE(files->acceptMode(), QFileDialog::AcceptOpen);
                // A typed name that does not exist comes back too.
                QCOMPARE(files->fileMode(), QFileDialog::AnyFile);
                QCOMPARE(files->nameFilters(), QStringList({QStringLiteral("CSVファイル (*.csv)"),
                                                            QStringLiteral("全てのファイル (*)")}));
                // The dialog must start on the file already in FileName, before anything is
                // selected here.
                QCOMPARE(files->selectedFiles(), QStringList{before});
            }();
            files->selectFile(chosen);
            return int(QDialog::Accepted);
        });
        QVERIFY(dialog.Execute());
        QCOMPARE(dialog.FileName, chosen);

        // This scope is declared while the first one still lives, and takes over from it: the same
        // dialog is now rejected, and FileName keeps the file chosen the first time.
        const AnswerScope<ModalRun> cancel([](QDialog&) { return int(QDialog::Rejected); });
        QVERIFY(!dialog.Execute());
        QCOMPARE(dialog.FileName, chosen);
    }

    void realFontDialogStartsOnTheFontAndKeepsTheColour() {
        FontDialog dialog(nullptr);
        const QFont start(QStringLiteral("IPAGothic"), 13);
        dialog.Font = DialogFont{start, Qt::darkGreen};
        QFont offered;
        const AnswerScope<ModalRun> answer([&](QDialog& shown) {
            auto* fonts = qobject_cast<FontPicker*>(&shown);
            if (fonts == nullptr) {
                return int(QDialog::Rejected);
            }
            offered = fonts->chosen().font;
            // The spin box is found by its object name, so the picker has to keep the name "size"
            // for it.
            fonts->findChild<QSpinBox*>(QStringLiteral("size"))->setValue(20);
            // accept() sets the dialog's result, which the next line reads, so the code handed
            // back is the picker's own and not a constant.
            fonts->accept();
            return fonts->result();
        });
        QVERIFY(dialog.Execute());
        QCOMPARE(offered.pointSize(), 13);
        QCOMPARE(dialog.Font.font.pointSize(), 20);
        // Only the size was changed in the picker, from 13 to 20, so the colour has to come
        // through Execute as it went in.
        QCOMPARE(dialog.Font.color, QColor(Qt::darkGreen));
    }

    // The real box: its buttons, their captions and its icon.
    void realMessageBoxHasTheAskedButtonsAndIcon_data() {
        QTest::addColumn<MessageBox::Buttons>("buttons");
        QTest::addColumn<MessageBox::Icon>("icon");
        QTest::addColumn<int>("standardButtons");
        QTest::addColumn<int>("qtIcon");
        QTest::newRow("plain OK") << MessageBox::Buttons::Ok << MessageBox::Icon::None
                                  << int(QMessageBox::Ok) << int(QMessageBox::NoIcon);
        QTest::newRow("question") << MessageBox::Buttons::OkCancel << MessageBox::Icon::Warning
                                  << int(QMessageBox::Ok | QMessageBox::Cancel)
                                  << int(QMessageBox::Warning);
        QTest::newRow("error") << MessageBox::Buttons::Ok << MessageBox::Icon::Error
                               << int(QMessageBox::Ok) << int(QMessageBox::Critical);
    }
    void realMessageBoxHasTheAskedButtonsAndIcon() {
        QFETCH(MessageBox::Buttons, buttons);
        QFETCH(MessageBox::Icon, icon);
        QFETCH(int, standardButtons);
        QFETCH(int, qtIcon);
        // After show returns, this pointer is only compared with null, because the box may be gone
        // by then. Whatever else is checked is copied out inside the handler.
        QMessageBox* seen = nullptr;
        QString title;
        QString text;
        int seenButtons = 0;
        // No icon has the value -1, while NoIcon is 0, so an icon that was never read can't pass
        // for the plain row's.
        int seenIcon = -1;
        QString cancelCaption;
        const AnswerScope<ModalRun> answer([&](QDialog& shown) {
            seen = qobject_cast<QMessageBox*>(&shown);
            if (seen == nullptr) {
                return int(QMessageBox::Ok);
            }
            title = seen->windowTitle();
            text = seen->text();
            seenButtons = int(seen->standardButtons());
            seenIcon = int(seen->icon());
            if (QAbstractButton* cancel = seen->button(QMessageBox::Cancel)) {
                cancelCaption = cancel->text();
            }
            // Cancel is the answer in every row, also where the box has only OK, so the result
            // expected below is Cancel throughout: it follows the code returned, not the buttons
            // offered.
            return int(QMessageBox::Cancel);
        });
        const MessageBox::Result result =
            MessageBox::show(nullptr, QStringLiteral("本文"), buttons, icon);
        QVERIFY(seen != nullptr);
        QCOMPARE(title, QApplication::applicationName());
        QCOMPARE(text, QStringLiteral("本文"));
        QCOMPARE(seenButtons, standardButtons);
        QCOMPARE(seenIcon, qtIcon);
        QCOMPARE(result, MessageBox::Result::Cancel);
        if (buttons == MessageBox::Buttons::OkCancel) {
            QCOMPARE(cancelCaption, QStringLiteral("キャンセル"));
        }
    }

    // The question before closing: its captions, キャンセル the default and
    // Escape's answer, and each button's answer.
    void realSaveQuestionOffersSaveDiscardAndCancel_data() {
        QTest::addColumn<int>("clicked");
        QTest::addColumn<MessageBox::Result>("result");
        QTest::newRow("save") << int(QMessageBox::Save) << MessageBox::Result::Save;
        QTest::newRow("don't save") << int(QMessageBox::Discard) << MessageBox::Result::Discard;
        QTest::newRow("cancel") << int(QMessageBox::Cancel) << MessageBox::Result::Cancel;
    }
    void realSaveQuestionOffersSaveDiscardAndCancel() {
        QFETCH(int, clicked);
        QFETCH(MessageBox::Result, result);
        QStringList captions;
        bool cancelIsDefault = false;
        bool cancelIsEscape = false;
        const AnswerScope<ModalRun> answer([&](QDialog& shown) {
            auto* box = qobject_cast<QMessageBox*>(&shown);
            if (box == nullptr) {
                return int(QMessageBox::Cancel);
            }
            for (const auto button :
                 {QMessageBox::Save, QMessageBox::Discard, QMessageBox::Cancel}) {
                // A missing button gives an empty caption, so the comparison of the lists fails
                // instead of the test crashing. The captions follow the order of this loop, not
                // the order on screen.
                captions.append(box->button(button) ? box->button(button)->text() : QString());
            }
            // defaultButton() returns a QPushButton and button() a QAbstractButton, so the cast
            // brings both to one type before they are compared.
            cancelIsDefault = static_cast<QAbstractButton*>(box->defaultButton()) ==
                              box->button(QMessageBox::Cancel);
            cancelIsEscape = box->escapeButton() == box->button(QMessageBox::Cancel);
            return clicked;
        });
        QCOMPARE(
            MessageBox::show(nullptr, QStringLiteral("変更を保存しますか?"),
                             MessageBox::Buttons::SaveDiscardCancel, MessageBox::Icon::Warning),
            result);
        QCOMPARE(captions,
                 (QStringList{QStringLiteral("保存(&S)"), QStringLiteral("保存しない(&N)"),
                              QStringLiteral("キャンセル")}));
        QVERIFY(cancelIsDefault);
        QVERIFY(cancelIsEscape);
    }

    void closeGuardRefusesToCloseWhileDisabled() {
        QWidget window;
        auto* guard = new CloseGuard(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        guard->setCloseEnabled(false);
        // QWidget::close() returns false when the close event is ignored, and the window then
        // stays visible.
        QVERIFY(!window.close());
        QVERIFY(window.isVisible());
        guard->setCloseEnabled(true);
        QVERIFY(window.close());
        QVERIFY(!window.isVisible());
    }

    void screenCursorIsSetNotStacked() {
        ScreenCursor::set(ScreenCursor::Shape::HourGlass);
        // Qt keeps override cursors on a stack, where two pushes need two restores. Setting the
        // same shape twice and then Default once must leave that stack empty, which the null
        // override cursor at the end shows.
        ScreenCursor::set(ScreenCursor::Shape::HourGlass);
        QCOMPARE(ScreenCursor::current(), ScreenCursor::Shape::HourGlass);
        ScreenCursor::set(ScreenCursor::Shape::Default);
        QCOMPARE(ScreenCursor::current(), ScreenCursor::Shape::Default);
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }

    // The loader decodes the text as it decodes files; the block keeps every character.
    void clipboardTextComesAsItsBytes() {
        // The snowman has no code in CP932, so it survives only if the text comes as UTF-8, which
        // is what fromStdString decodes.
        QGuiApplication::clipboard()->setText(QStringLiteral("東京,ｶﾅ\r\n☃"));
        AnsiClipboard clipboard;
        const std::optional<std::string> block = clipboard.textBlock();
        QVERIFY(block.has_value());
        QCOMPARE(QString::fromStdString(*block), QStringLiteral("東京,ｶﾅ\r\n☃"));

        auto* raw = new QMimeData;
        // The byte 0x95 can't begin a UTF-8 sequence, so these bytes would be altered by a trip
        // through QString. They must come back exactly as they were offered.
        raw->setData(QStringLiteral("text/plain"), QByteArray("\x95\x5c,\xb6\xc5"));
        // The clipboard takes ownership of the QMimeData, which is why it is allocated with new
        // and not deleted here.
        QGuiApplication::clipboard()->setMimeData(raw);
        QCOMPARE(QByteArray::fromStdString(clipboard.textBlock().value()),
                 QByteArray("\x95\x5c,\xb6\xc5"));
    }

    void clipboardWithoutTextHasNoBlock() {
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QGuiApplication::clipboard()->setImage(picture);
        AnsiClipboard clipboard;
        QVERIFY(!clipboard.textBlock().has_value());
        QGuiApplication::clipboard()->clear();
        QVERIFY(!clipboard.textBlock().has_value());
        auto* files = new QMimeData;
        // QMimeData::hasText() also says yes to a list of URLs, so copied files are the case where
        // relying on it would wrongly give a block.
        files->setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/table.csv"))});
        QGuiApplication::clipboard()->setMimeData(files);
        QVERIFY(!clipboard.textBlock().has_value());
    }

    // An owner that offers text and sends none before the window system
    // gives up has no text; an empty text sent at once is a text.
    void clipboardOwnerThatNeverSendsHasNoBlock() {
        // The owner answers after 300 ms and the clipboard is given 200 ms, so the empty answer
        // comes too late to count as a text. The empty text further down is there at once and
        // gives an empty string, not an empty optional.
        auto* mute = new MuteMimeData(std::chrono::milliseconds(300));
        QGuiApplication::clipboard()->setMimeData(mute);
        QVERIFY(!AnsiClipboard(std::chrono::milliseconds(200)).textBlock().has_value());

        auto* empty = new QMimeData;
        empty->setData(QStringLiteral("text/plain"), QByteArray());
        QGuiApplication::clipboard()->setMimeData(empty);
        QCOMPARE(AnsiClipboard(std::chrono::milliseconds(200)).textBlock(),
                 std::optional<std::string>(""));
        QGuiApplication::clipboard()->clear();
    }

private:
    // Offers text and, as the window system's clipboard does when its owner
    // never answers, gives none after waiting.
    class MuteMimeData : public QMimeData {
    public:
        explicit MuteMimeData(std::chrono::milliseconds wait) : m_wait(wait) {}
        QStringList formats() const override { return {QStringLiteral("text/plain")}; }
        bool hasFormat(const QString& format) const override {
            return format == QLatin1String("text/plain");
        }

    protected:
        QVariant retrieveData(const QString&, QMetaType) const override {
            // The sleep holds up the thread that asks for the data, so the delay is felt inside
            // the textBlock() call itself.
            QThread::msleep(static_cast<unsigned long>(m_wait.count()));
            return QByteArray();
        }

    private:
        std::chrono::milliseconds m_wait;
    };

    // One folder serves the whole run and is removed with the test object. Tests that use it need
    // file names of their own, as table, before.csv and chosen.csv are.
    QTemporaryDir m_folder;
};

}  // namespace ruleweave::test

// With QtWidgets in use, QTEST_MAIN creates a QApplication, which the dialogs and windows need.
// The moc file has to be included because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(ruleweave::test::PlatformSeamsTest)
#include "platform_seams_test.moc"
