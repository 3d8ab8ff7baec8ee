// Every dialog and menu the program shows, opened for real, under LANG=C and
// under LANG=ja_JP.UTF-8: no English word on any button, label, column,
// tool tip or menu item. Each locale runs the tests in a process of its own,
// since Qt reads the user's locale once.
#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStyle>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTreeView>
#include <QtTest>

#include <functional>
#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/font_picker.h"
#include "platform/fonts.h"
#include "platform/memo.h"
#include "tests/support/modal_script.h"
#include "tests/support/run_again.h"
#include "tests/support/window_fixture.h"
#include "ui/U_TypeSelect.h"

namespace ruleweave::test {

namespace {

// Words in Latin letters that Japanese user interfaces write as they are:
// the program's name, its formats and encodings, OK, key names, unit symbols
// and a font sample.
const QStringList kLatinWords = {
    QStringLiteral("ruleweave"), QStringLiteral("OK"),      QStringLiteral("CSV"),
    QStringLiteral("Markdown"),  QStringLiteral("TAB"),     QStringLiteral("Tab"),
    QStringLiteral("Shift"),     QStringLiteral("JIS"),     QStringLiteral("UTF"),
    QStringLiteral("TSV"),       QStringLiteral("Ctrl"),    QStringLiteral("Del"),
    QStringLiteral("KiB"),       QStringLiteral("AaBbYyZz")};

// The texts of widgets that show the user's data, not the program's words:
// file and folder names, paths, installed font families.
const QStringList kDataWidgets = {QStringLiteral("listView"), QStringLiteral("sidebar"),
                                  QStringLiteral("lookInCombo"), QStringLiteral("face")};

// What the user reads, each text with where it was read.
struct Texts {
    QStringList seen;

    void add(const QString& where, const QString& text) {
        if (!text.isEmpty()) {
            seen << where + QStringLiteral(": ") + text;
        }
    }

    // The texts holding a word in Latin letters that is not one of
    // kLatinWords; a file name pattern ("*.txt") is no word.
    QStringList english() const {
        static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
        static const QRegularExpression pattern(QStringLiteral("\\*\\.[A-Za-z]+"));
        QStringList found;
        for (const QString& text : seen) {
            const QString shown = text.mid(text.indexOf(QStringLiteral(": ")) + 2).remove(pattern);
            for (auto match = word.globalMatch(shown); match.hasNext();) {
                if (!kLatinWords.contains(match.next().captured())) {
                    found << text;
                    break;
                }
            }
        }
        return found;
    }
};

void addMenu(Texts& texts, const QString& where, const QList<QAction*>& actions) {
    for (const QAction* action : actions) {
        texts.add(where, action->text());
        if (action->menu() != nullptr) {
            addMenu(texts, where + QStringLiteral(" > ") + action->text(),
                    action->menu()->actions());
        }
    }
}

// The columns after the name of a file list: size, type and date.
void addFileColumns(Texts& texts, const QTreeView& view) {
    const QAbstractItemModel* model = view.model();
    const QModelIndex folder = view.rootIndex();
    for (int row = 0; row < model->rowCount(folder); ++row) {
        for (int column = 1; column < model->columnCount(folder); ++column) {
            texts.add(QStringLiteral("file list column %1").arg(column),
                      model->index(row, column, folder).data().toString());
        }
    }
}

// Every text a window shows: its title, and its visible widgets' texts and tool tips.
void addWindow(Texts& texts, QWidget& window) {
    texts.add(QStringLiteral("title"), window.windowTitle());
    QList<QWidget*> widgets = window.findChildren<QWidget*>();
    widgets.prepend(&window);
    for (QWidget* widget : widgets) {
        if (!widget->isVisibleTo(&window) || kDataWidgets.contains(widget->objectName())) {
            continue;
        }
        const QString where = QString::fromLatin1(widget->metaObject()->className());
        texts.add(where + QStringLiteral(" tool tip"), widget->toolTip());
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            texts.add(where, label->text());
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            texts.add(where, button->text());
        } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
            texts.add(where, group->title());
        } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            for (int i = 0; i < combo->count(); ++i) {
                texts.add(where, combo->itemText(i));
            }
        } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            texts.add(where, edit->placeholderText());
        } else if (auto* header = qobject_cast<QHeaderView*>(widget)) {
            for (int section = 0; section < header->count(); ++section) {
                texts.add(where,
                          header->model()->headerData(section, header->orientation()).toString());
            }
        } else if (auto* menuBar = qobject_cast<QMenuBar*>(widget)) {
            addMenu(texts, where, menuBar->actions());
        }
        for (const QAction* action : widget->actions()) {
            texts.add(where + QStringLiteral(" action"), action->text());
            texts.add(where + QStringLiteral(" action tool tip"), action->toolTip());
        }
    }
}

// Asks `target` for its context menu at `at`, by default at its centre, as a
// right click does, and reads the menu while it is open: a menu run modally
// is read from within its loop, one merely shown once the event is handled.
void addContextMenu(Texts& texts, const QString& where, QWidget* target, QPoint at = {}) {
    bool opened = false;
    const auto readOpenMenu = [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu != nullptr && !opened) {
            opened = true;
            addMenu(texts, where, menu->actions());
            menu->close();
        }
    };
    QObject context;
    QTimer::singleShot(0, &context, readOpenMenu);
    if (at.isNull()) {
        at = target->rect().center();
    }
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
    QApplication::sendEvent(target, &event);
    readOpenMenu();
    QVERIFY2(opened, qPrintable(where));
}

// The files the file dialogs list: a file of each type the program reads and
// writes, one of no known type, and a folder.
void addSampleFiles(const WindowFixture& fixture) {
    fixture.writeFile(QStringLiteral("sales.csv"), QByteArray(27, 'x'));
    fixture.writeFile(QStringLiteral("table.txt"), QByteArray(3000, 'x'));
    fixture.writeFile(QStringLiteral("items.tsv"), "a\tb\n");
    fixture.writeFile(QStringLiteral("noname"), "x");
    QDir(fixture.folder.path()).mkdir(QStringLiteral("folder"));
}

// True once the list shows every file's type.
bool typesShown(const QTreeView& list) {
    const QAbstractItemModel* model = list.model();
    for (int row = 0; row < model->rowCount(list.rootIndex()); ++row) {
        if (model->index(row, 2, list.rootIndex()).data().toString().isEmpty()) {
            return false;
        }
    }
    return true;
}

// Shows the sample files of `folder` in `dialog`, in detail view with every
// file listed (not only the type chosen first), once the list shows every
// file's type; `list` the list they are in.
void showSampleFiles(QFileDialog& dialog, const QString& folder, QTreeView*& list) {
    dialog.setDirectory(folder);
    dialog.setViewMode(QFileDialog::Detail);
    QTest::keyClick(dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo")), Qt::Key_Down);
    list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    QTRY_COMPARE(list->model()->rowCount(list->rootIndex()), 5);
    QTRY_VERIFY(typesShown(*list));
}

// A file dialog as the window opens it, in detail view on the sample files
// with every file listed, once the list shows every column; with the file
// list's and the file name's context menus.
void addFileDialog(Texts& texts, WindowFixture& fixture, QAction* item) {
    addSampleFiles(fixture);
    const auto read = [&](QFileDialog& dialog) {
        QTreeView* list = nullptr;
        showSampleFiles(dialog, fixture.folder.path(), list);
        if (QTest::currentTestFailed()) {
            return;
        }
        addWindow(texts, dialog);
        addFileColumns(texts, *list);
        // Over a file, the menu offers renaming and deleting it too.
        const QModelIndex file = list->model()->index(0, 0, list->rootIndex());
        list->setCurrentIndex(file);
        addContextMenu(texts, QStringLiteral("file list menu"), list->viewport(),
                       list->visualRect(file).center());
        auto* places = dialog.findChild<QListView*>(QStringLiteral("sidebar"));
        addContextMenu(texts, QStringLiteral("places menu"), places->viewport(),
                       places->visualRect(places->model()->index(0, 0)).center());
        addContextMenu(texts, QStringLiteral("file name menu"),
                       dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")));
    };
    QVERIFY(scriptModal<QFileDialog>([item] { item->trigger(); }, read));
}

// The texts of the list's size, type and date columns, and their headings,
// that the columns cut short: narrower than the text with the margins the
// list draws it in.
QStringList cutFileColumns(const QTreeView& list) {
    const QAbstractItemModel* model = list.model();
    const QFontMetrics cells(list.font());
    const QFontMetrics headings(list.header()->font());
    const int margin = 2 * (list.style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
    QStringList cut;
    for (int column = 1; column <= 3; ++column) {
        const int width = list.header()->sectionSize(column);
        const QString heading = model->headerData(column, Qt::Horizontal).toString();
        if (headings.horizontalAdvance(heading) + margin > width) {
            cut << QStringLiteral("%1 (%2 px)").arg(heading).arg(width);
        }
        for (int row = 0; row < model->rowCount(list.rootIndex()); ++row) {
            const QString text = model->index(row, column, list.rootIndex()).data().toString();
            if (cells.horizontalAdvance(text) + margin > width) {
                cut << QStringLiteral("%1: %2 (%3 px)").arg(heading, text).arg(width);
            }
        }
    }
    return cut;
}

}  // namespace

class JapaneseTextsTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        m_fixture = std::make_unique<WindowFixture>();
        F_TypSelect = new TF_TypSelect(m_fixture->window.get());
        // The real message boxes.
        MessageBox::setResponder({});
    }
    void cleanup() {
        F_TypSelect = nullptr;
        m_fixture.reset();
    }

    // The run is under the locale it was started for: the user's locale
    // is Japanese exactly under ja_JP.
    void theUsersLocaleIsTheOneSet() {
        const QString lang = qEnvironmentVariable(kLocaleOfRun);
        QCOMPARE(qEnvironmentVariable("LANG"), lang);
        QCOMPARE(QLocale::system().language() == QLocale::Japanese,
                 lang.startsWith(QStringLiteral("ja")));
    }

    void noEnglishWord_data() {
        QTest::addColumn<int>("shown");
        for (std::size_t i = 0; i < shownThings().size(); ++i) {
            QTest::newRow(shownThings()[i].name) << static_cast<int>(i);
        }
    }
    void noEnglishWord() {
        QFETCH(int, shown);
        Texts texts;
        shownThings()[shown].read(texts, *m_fixture);
        if (QTest::currentTestFailed()) {
            return;
        }
        QVERIFY2(!texts.seen.isEmpty(), "nothing was read");
        QVERIFY2(texts.english().isEmpty(), qPrintable(texts.english().join('\n')));
    }

    // The file dialogs' detail view shows every size, type and date whole,
    // and its headings.
    void fileColumnsShowTheirTextsWhole_data() {
        QTest::addColumn<bool>("save");
        QTest::newRow("open dialog") << false;
        QTest::newRow("save dialog") << true;
    }
    void fileColumnsShowTheirTextsWhole() {
        QFETCH(bool, save);
        WindowFixture& fixture = *m_fixture;
        addSampleFiles(fixture);
        fixture.window->Memo1->setPlainText(QStringLiteral("x"));
        fixture.window->N3->setEnabled(true);
        QStringList cut;
        const bool ran = scriptModal<QFileDialog>(
            [&] { (save ? fixture.window->N3 : fixture.window->N1)->trigger(); },
            [&](QFileDialog& dialog) {
                QTreeView* list = nullptr;
                showSampleFiles(dialog, fixture.folder.path(), list);
                if (QTest::currentTestFailed()) {
                    return;
                }
                cut = cutFileColumns(*list);
            });
        QVERIFY(ran);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));
    }

private:
    struct Shown {
        const char* name;
        std::function<void(Texts&, WindowFixture&)> read;
    };

    static const std::vector<Shown>& shownThings() {
        static const std::vector<Shown> things = {
            {"menu bar",
             [](Texts& texts, WindowFixture& fixture) { addWindow(texts, *fixture.window); }},
            {"open dialog",
             [](Texts& texts, WindowFixture& fixture) {
                 addFileDialog(texts, fixture, fixture.window->N1);
             }},
            {"save dialog",
             [](Texts& texts, WindowFixture& fixture) {
                 fixture.window->Memo1->setPlainText(QStringLiteral("x"));
                 fixture.window->N3->setEnabled(true);
                 addFileDialog(texts, fixture, fixture.window->N3);
             }},
            {"font dialog",
             [](Texts& texts, WindowFixture& fixture) {
                 QVERIFY(scriptModal<FontPicker>(
                     [&] { fixture.window->F1->trigger(); },
                     [&](FontPicker& dialog) {
                         addWindow(texts, dialog);
                         addContextMenu(texts, QStringLiteral("size menu"),
                                        dialog.findChild<QSpinBox*>(QStringLiteral("size")));
                     }));
             }},
            {"line-type dialog",
             [](Texts& texts, WindowFixture& fixture) {
                 QVERIFY(scriptModal<TF_TypSelect>(
                     [&] { fixture.window->T1->trigger(); },
                     [&](TF_TypSelect& dialog) { addWindow(texts, dialog); }));
             }},
            {"message box, OK",
             [](Texts& texts, WindowFixture& fixture) {
                 readMessageBox(texts, fixture, MessageBox::Buttons::Ok, MessageBox::Icon::None);
             }},
            {"message box, OK and Cancel",
             [](Texts& texts, WindowFixture& fixture) {
                 readMessageBox(texts, fixture, MessageBox::Buttons::OkCancel,
                                MessageBox::Icon::Warning);
             }},
            {"message box, はい and いいえ",
             [](Texts& texts, WindowFixture& fixture) {
                 readMessageBox(texts, fixture, MessageBox::Buttons::YesNo,
                                MessageBox::Icon::Warning);
             }},
            {"error box",
             [](Texts& texts, WindowFixture& fixture) {
                 readMessageBox(texts, fixture, MessageBox::Buttons::Ok, MessageBox::Icon::Error);
             }},
            {"text area's context menu",
             [](Texts& texts, WindowFixture& fixture) {
                 Memo& memo = *fixture.window->Memo1;
                 memo.setPlainText(QStringLiteral("表"));
                 memo.selectAll();
                 fixture.window->show();
                 addContextMenu(texts, QStringLiteral("text area menu"), memo.viewport());
             }},
        };
        return things;
    }

    static void readMessageBox(Texts& texts, WindowFixture& fixture, MessageBox::Buttons buttons,
                               MessageBox::Icon icon) {
        QVERIFY(scriptModal<QMessageBox>(
            [&] {
                MessageBox::show(fixture.window.get(), QStringLiteral("保存しますか？"), buttons,
                                 icon);
            },
            [&](QMessageBox& box) { addWindow(texts, box); }));
    }

    std::unique_ptr<WindowFixture> m_fixture;
};

}  // namespace ruleweave::test

int main(int argc, char** argv) {
    using namespace ruleweave::test;
    if (!qEnvironmentVariableIsSet(kLocaleOfRun)) {
        // LANG alone decides the user's locale in each run.
        return passedInEachLanguage(argv) ? 0 : 1;
    }
    // Qt's own settings start empty, as on a first start: the file dialogs
    // keep their column widths there.
    const QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
    // The program's application object: its translations and locale, and
    // its fonts, which the widths of what it shows follow.
    ruleweave::Application application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ruleweave"));
    ruleweave::registerFontSubstitutions();
    JapaneseTextsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "japanese_texts_test.moc"
