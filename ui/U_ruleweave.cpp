/*
 * Builds the main window and routes what the user and the components do to the TF_Main methods
 * that carry it out. The constructor settles the settings path first, then makes the parts in a
 * fixed order, because later parts read actions and widgets that earlier ones created. Menu items
 * reach their handlers through onMenuItem, which applies the rules for check marks and disabled
 * menus, while toolbar buttons, timers, splitter and browser are connected directly. The actions'
 * enabled states and check marks are shared state: the starting values are set here and the
 * command handlers change them afterwards. Activation of the window and the split between web pane
 * and text area are handled at the end.
 */
#include "U_ruleweave.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QToolBar>
#include <QWindow>

#include "platform/close_guard.h"
#include "platform/file_names.h"
#include "platform/fonts.h"
#include "platform/memo.h"
#include "platform/source_file_reader.h"
#include "platform/status_bar.h"
#include "platform/timer.h"
#include "ui/settings_location.h"
#include "ui/toolbar_pictures.h"
#include "web/browser_control.h"
#include "web/pane_browser.h"

namespace ruleweave {

// Neither the constructor nor the destructor touches this pointer, so it stays null until the code
// that makes the window assigns it.
TF_Main* F_Main = nullptr;

namespace {

// In milliseconds, like kRefreshInterval, since both go to the same Timer parameter.
constexpr int kSnapBackInterval = 50;

// The menu owns the new action. With the default empty key sequence the item has no shortcut,
// which lets separately enabled items be written in one call as `{}, false`.
QAction* addItem(QMenu* menu, const QString& caption, const QKeySequence& shortcut = {},
                 bool enabled = true) {
    QAction* item = menu->addAction(caption);
    item->setShortcut(shortcut);
    item->setEnabled(enabled);
    return item;
}

}  // namespace

// The order of the create calls matters. createPaneAndTextArea reads the shortcuts of the menu
// actions and puts ToolBar1 in the tab order, so menus and toolbar come first. connectHandlers
// needs each sender it names, the two timers included, to exist already. readSettings runs last,
// when the components it may change are in place.
TF_Main::TF_Main(Options options, QWidget* parent) : QMainWindow(parent) {
    // An explicit settings path wins outright: executablePath and installedFolders are then not
    // looked at. Otherwise an empty executablePath falls back to the running program's own path.
    if (options.settingsPath.isEmpty()) {
        const QString executable = options.executablePath.isEmpty()
                                       ? QCoreApplication::applicationFilePath()
                                       : options.executablePath;
        m_settingsPath = settingsPathFor(
            executable, options.installedFolders.value_or(installedProgramFolders()));
    } else {
        m_settingsPath = options.settingsPath;
    }
    setWindowTitle(QStringLiteral("ruleweave"));
    setFont(designedFont(kProportionalGothicFace));
    SaveDialog1.DefaultExt = QStringLiteral("txt");
    // Caption and pattern alternate between the bars, so this gives two choices: *.txt and all
    // files.
    SaveDialog1.Filter =
        QStringLiteral("テキストファイル（*.txt）|*.txt|全てのファイル（*.*）|*.*");
    m_closeGuard = new CloseGuard(this);

    // The refresh interval is 300000 ms, which is 5 minutes.
    Timer1 = new Timer(kRefreshInterval, true, this);
    Timer2 = new Timer(kSnapBackInterval, false, this);
    // Fills the list before createToolBar makes the buttons that refer to its pictures by index.
    drawToolbarPictures(ImageList1, palette());

    createMenus();
    createToolBar();
    createPaneAndTextArea(options.makeBrowser);
    createStatusBar();
    connectHandlers();
    createTableItems();
    createFileDrop();
    // Needs Memo1, so it cannot move above createPaneAndTextArea. The 5 s default converts to 5000
    // ms, the unit of the option.
    m_fileReader = new SourceFileReader(
        this, Memo1, options.streamSilenceLimit.value_or(std::chrono::seconds(5)));

    // The settings place the window, by default at 100, 100, 650 x 450.
    readSettings();
}

// FormDestroy runs in the destructor's body because the child widgets and the members still exist
// there; Qt deletes the children only later, in the base class destructors.
TF_Main::~TF_Main() {
    FormDestroy();
}

// Conversion keeps the native path as bytes, so the text form is decoded anew on each call and
// follows the last opened file.
QString TF_Main::fileName() const {
    return decodeFileName(QByteArray::fromStdString(Conversion.FileName));
}

// These are the menus' own actions, the same objects onMenuItem tests, so disabling one of them
// also stops its items' shortcuts.
QList<QAction*> TF_Main::topLevelItems() const {
    return {Fail1->menuAction(), N2->menuAction(), S1->menuAction(), H1->menuAction()};
}

void TF_Main::createMenus() {
    MainMenu1 = menuBar();

    Fail1 = MainMenu1->addMenu(QStringLiteral("ファイル(&F)"));
    N1 = addItem(Fail1, QStringLiteral("開く(&O)"), QKeySequence(Qt::CTRL | Qt::Key_O));
    // Save starts disabled; the end of a conversion that loaded its text enables it through
    // leaveBusyState(true).
    N3 = addItem(Fail1, QStringLiteral("保存(&S)"), QKeySequence(Qt::CTRL | Qt::Key_S), false);
    N12 = Fail1->addSeparator();
    N13 = addItem(Fail1, QStringLiteral("インポート(&I)"), QKeySequence(Qt::CTRL | Qt::Key_I));
    N4 = Fail1->addSeparator();
    N5 = addItem(Fail1, QStringLiteral("終了(&X)"));

    N2 = MainMenu1->addMenu(QStringLiteral("編集(&E)"));
    // Enabled as the text area has something to undo or redo.
    Undo1 = addItem(N2, QStringLiteral("元に戻す(&U)"), QKeySequence(Qt::CTRL | Qt::Key_Z), false);
    Redo1 = addItem(N2, QStringLiteral("やり直し(&R)"), QKeySequence(Qt::CTRL | Qt::Key_Y), false);
    N2->addSeparator();
    N9 = addItem(N2, QStringLiteral("切り取り(&T)"), QKeySequence(Qt::CTRL | Qt::Key_X), false);
    N8 = addItem(N2, QStringLiteral("コピー(&C)"), QKeySequence(Qt::CTRL | Qt::Key_C), false);
    N14 = addItem(N2, QStringLiteral("貼り付け(&P)"), QKeySequence(Qt::CTRL | Qt::Key_V));
    N10 = addItem(N2, QStringLiteral("全て選択(&A)"), QKeySequence(Qt::CTRL | Qt::Key_A), false);
    N11 = addItem(N2, QStringLiteral("削除(&D)"), QKeySequence(Qt::Key_Delete), false);
    N2->addSeparator();
    // Starts disabled, since no conversion has yet left a text in m_lastConverted to copy from.
    MarkdownCopy1 = addItem(N2, QStringLiteral("Markdownの表としてコピー(&M)"), {}, false);

    S1 = MainMenu1->addMenu(QStringLiteral("設定(&S)"));
    N15 = S1->addMenu(QStringLiteral("入力形式(&D)"));
    // Radio items: the group draws them so; their handlers set the marks.
    auto* formats = new QActionGroup(this);
    CSV1 = addItem(N15, QStringLiteral("CSV形式(&C)"));
    Tab1 = addItem(N15, QStringLiteral("Tab区切り(&T)"));
    for (QAction* item : {CSV1, Tab1}) {
        item->setCheckable(true);
        formats->addAction(item);
    }
    // Sets the mark only: setChecked does not emit triggered, so no handler runs. The first status
    // panel is given the matching text separately in createStatusBar.
    CSV1->setChecked(true);
    N15->addSeparator();
    // Quoted1 and AutoFormat1 stay outside the group, so Qt lets them be checked alongside CSV1 or
    // Tab1; any dependence between the marks is up to the handlers.
    Quoted1 = addItem(N15, QStringLiteral("引用符を解釈する(&Q)"));
    Quoted1->setCheckable(true);
    AutoFormat1 = addItem(N15, QStringLiteral("形式を自動判別(&A)"));
    AutoFormat1->setCheckable(true);
    Encoding1 = S1->addMenu(QStringLiteral("文字コード(&E)"));
    auto* encodings = new QActionGroup(this);
    AutoEncoding1 = addItem(Encoding1, QStringLiteral("自動判別(&A)"));
    ShiftJis1 = addItem(Encoding1, QStringLiteral("Shift_JIS(&S)"));
    Utf81 = addItem(Encoding1, QStringLiteral("UTF-8(&8)"));
    Utf161 = addItem(Encoding1, QStringLiteral("UTF-16(&6)"));
    for (QAction* item : {AutoEncoding1, ShiftJis1, Utf81, Utf161}) {
        item->setCheckable(true);
        encodings->addAction(item);
    }
    // An exclusive group does not choose a first member by itself, so one must be checked here.
    AutoEncoding1->setChecked(true);
    T1 = addItem(S1, QStringLiteral("罫線ﾀｲﾌﾟ(&T)"));
    HeaderRuleOnly1 = addItem(S1, QStringLiteral("見出しの下だけ罫線(&H)"));
    HeaderRuleOnly1->setCheckable(true);
    MaxColumnWidth1 = addItem(S1, QStringLiteral("列の最大幅(&M)..."));
    JapaneseNumbers1 = addItem(S1, QStringLiteral("通貨・割合・日付も右寄せ(&N)"));
    JapaneseNumbers1->setCheckable(true);
    S1->addSeparator();
    MailWidth1 = addItem(S1, QStringLiteral("メールの折り返し幅(&L)..."));
    FitToMail1 = addItem(S1, QStringLiteral("メール幅に収める(&I)"));
    FitToMail1->setCheckable(true);
    MailSafe1 = addItem(S1, QStringLiteral("メール向けの文字にする(&J)"));
    MailSafe1->setCheckable(true);
    N16 = S1->addSeparator();
    F1 = addItem(S1, QStringLiteral("フォント(&F)"));
    WordWrap1 = addItem(S1, QStringLiteral("右端で折り返す(&W)"));
    WordWrap1->setCheckable(true);
    WordWrap1->setChecked(true);

    H1 = MainMenu1->addMenu(QStringLiteral("ヘルプ(&H)"));
    ShowHelp1 = addItem(H1, QStringLiteral("ヘルプを表示(&H)"), QKeySequence(Qt::Key_F1));
    About1 = addItem(H1, QStringLiteral("バージョン情報(&A)"));

    // Menu shortcuts work wherever the focus is in the window.
    for (QAction* item : {N1, N3, N13, Undo1, Redo1, N9, N8, N14, N10, N11, ShowHelp1}) {
        item->setShortcutContext(Qt::WindowShortcut);
        addAction(item);
    }
}

void TF_Main::createToolBar() {
    ToolBar1 = addToolBar(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setFixedHeight(25);
    ToolBar1->setIconSize(QSize(16, 16));
    // A main window normally offers a context menu for hiding its toolbars. Disabling the toggle
    // action and turning that menu off keep the toolbar in view.
    ToolBar1->toggleViewAction()->setEnabled(false);
    setContextMenuPolicy(Qt::NoContextMenu);

    // Each row holds the address of the member pointer that the loop fills, so a new button needs
    // its member, hint and picture index here. The row order is the order on the toolbar.
    const struct {
        ImageToolButton** button;
        const char* hint;
        int picture;
    } buttons[] = {
        {&ToolButton1, "戻る", 0},
        {&ToolButton2, "進む", 2},
        {&ToolButton3, "再読込", 4},
        {&ToolButton4, "ホーム", 6},
    };
    for (const auto& design : buttons) {
        auto* button = new ImageToolButton(ImageList1, ToolBar1);
        button->setToolTip(QString::fromUtf8(design.hint));
        button->setImageIndex(design.picture);
        button->setFixedHeight(24);
        ToolBar1->addWidget(button);
        *design.button = button;
    }
    ToolButton5 = ToolBar1->addSeparator();
}

// Splitter1 is the parent of both parts, the pane first and the text area second. paneHeight and
// setPaneHeight rely on that order, as they use size 0 for the pane and size 1 for the text area.
void TF_Main::createPaneAndTextArea(const BrowserFactory& makeBrowser) {
    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setHandleWidth(3);
    Splitter1->setChildrenCollapsible(false);
    // The pane takes its new height when the drag ends, so the height rules
    // of Splitter1Moved run once per drag.
    Splitter1->setOpaqueResize(false);

    CppWebBrowser1 = makeBrowser ? makeBrowser(Splitter1) : makePaneBrowser(Splitter1);
    QWidget* pane = CppWebBrowser1->widget();
    // An explicit minimum replaces the widget's own minimum size hint, so the splitter can make
    // the pane very low. As children are not collapsible, it still cannot vanish.
    pane->setMinimumHeight(1);
    Splitter1->addWidget(pane);

    Memo1 = new Memo(Splitter1);
    QFont memoFont = designedFont(kGothicFace);
    // If the designed face is absent, the hint steers Qt to a fixed-width font, which the ruled
    // tables need for their columns to line up.
    memoFont.setStyleHint(QFont::TypeWriter);
    Memo1->setFont(memoFont);
    Memo1->setMinimumHeight(1);
    Splitter1->addWidget(Memo1);
    // The same eleven actions as in the shortcut loop of createMenus; an item given a shortcut
    // there belongs in both lists.
    Memo1->setMenuShortcuts({N1->shortcut(), N3->shortcut(), N13->shortcut(), Undo1->shortcut(),
                             Redo1->shortcut(), N9->shortcut(), N8->shortcut(), N14->shortcut(),
                             N10->shortcut(), N11->shortcut(), ShowHelp1->shortcut()});
    connect(Memo1, &QPlainTextEdit::undoAvailable, Undo1, &QAction::setEnabled);
    connect(Memo1, &QPlainTextEdit::redoAvailable, Redo1, &QAction::setEnabled);

    // With factors 0 and 1, a change of the window's height goes to the text area and the pane
    // keeps its own height.
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    // The 10000 is just more than the text area will get: the splitter fits the sizes to its real
    // height, leaving the pane at 90 and the text area with the rest.
    Splitter1->setSizes({kNormalPaneHeight, 10000});
    setCentralWidget(Splitter1);

    setTabOrder(pane, Memo1);
    setTabOrder(Memo1, ToolBar1);
    // The window opens ready to type or paste into the text area.
    Memo1->setFocus();
}

// The first two panels state the starting choices, so the "CSV" text must agree with the mark
// createMenus puts on CSV1. The other two stay empty until a conversion has table measures to
// show.
void TF_Main::createStatusBar() {
    StatusBar1 = new StatusBar({80, 80, 150, 110}, this);
    StatusBar1->setFixedHeight(19);
    StatusBar1->setPanelText(0, QStringLiteral("CSV"));
    StatusBar1->setPanelText(1, QStringLiteral("罫線ﾀｲﾌﾟ1"));
    setStatusBar(StatusBar1);
}

// `topLevel` is the action of the menu in the menu bar, even for an item in a submenu: CSV1 sits
// in N15 but is passed the Settings action.
void TF_Main::onMenuItem(QAction* item, QAction* topLevel, void (TF_Main::*handler)()) {
    connect(item, &QAction::triggered, this, [this, item, topLevel, handler] {
        // Check marks belong to the handlers: undo Qt's own toggle first.
        if (item->isCheckable()) {
            // Handlers therefore see the mark as it was before the click. For example, with
            // WordWrap1 checked, Qt unchecks it, this line checks it again, and WordWrap1Click
            // decides the new state. A radio item always arrives unchecked, because Qt has just
            // checked it or left it checked, so its handler must set the mark even if the choice
            // is unchanged.
            item->setChecked(!item->isChecked());
        }
        // Qt keeps the shortcuts of items under a disabled menu alive.
        if (topLevel->isEnabled()) {
            (this->*handler)();
        }
    });
}

// CsvCopy1, TabCopy1, Redraw1 and MailSafeTables1 have not been made by this point, so they cannot
// be connected here; createTableItems comes later. Only triggered is connected for menu items, so
// code that calls setChecked does not start a command.
void TF_Main::connectHandlers() {
    QAction* const file = Fail1->menuAction();
    QAction* const edit = N2->menuAction();
    QAction* const settings = S1->menuAction();
    onMenuItem(N1, file, &TF_Main::N1Click);
    onMenuItem(N3, file, &TF_Main::N3Click);
    onMenuItem(N13, file, &TF_Main::N13Click);
    onMenuItem(N5, file, &TF_Main::N5Click);
    onMenuItem(Undo1, edit, &TF_Main::Undo1Click);
    onMenuItem(Redo1, edit, &TF_Main::Redo1Click);
    onMenuItem(N9, edit, &TF_Main::N9Click);
    onMenuItem(N8, edit, &TF_Main::N8Click);
    onMenuItem(N14, edit, &TF_Main::N14Click);
    onMenuItem(N10, edit, &TF_Main::N10Click);
    onMenuItem(N11, edit, &TF_Main::N11Click);
    onMenuItem(CSV1, settings, &TF_Main::CSV1Click);
    onMenuItem(Tab1, settings, &TF_Main::Tab1Click);
    onMenuItem(AutoEncoding1, settings, &TF_Main::AutoEncoding1Click);
    onMenuItem(ShiftJis1, settings, &TF_Main::ShiftJis1Click);
    onMenuItem(Utf81, settings, &TF_Main::Utf81Click);
    onMenuItem(Quoted1, settings, &TF_Main::Quoted1Click);
    onMenuItem(Utf161, settings, &TF_Main::Utf161Click);
    onMenuItem(AutoFormat1, settings, &TF_Main::AutoFormat1Click);
    onMenuItem(T1, settings, &TF_Main::T1Click);
    onMenuItem(HeaderRuleOnly1, settings, &TF_Main::HeaderRuleOnly1Click);
    onMenuItem(MaxColumnWidth1, settings, &TF_Main::MaxColumnWidth1Click);
    onMenuItem(JapaneseNumbers1, settings, &TF_Main::JapaneseNumbers1Click);
    onMenuItem(MailWidth1, settings, &TF_Main::MailWidth1Click);
    onMenuItem(FitToMail1, settings, &TF_Main::FitToMail1Click);
    onMenuItem(MailSafe1, settings, &TF_Main::MailSafe1Click);
    onMenuItem(MarkdownCopy1, edit, &TF_Main::MarkdownCopy1Click);
    onMenuItem(F1, settings, &TF_Main::F1Click);
    onMenuItem(WordWrap1, settings, &TF_Main::WordWrap1Click);
    QAction* const help = H1->menuAction();
    onMenuItem(ShowHelp1, help, &TF_Main::H1Click);
    onMenuItem(About1, help, &TF_Main::About1Click);

    // These connections bypass onMenuItem, so a disabled top-level menu does not hold them back.
    connect(ToolButton1, &QToolButton::clicked, this, &TF_Main::ToolButton1Click);
    connect(ToolButton2, &QToolButton::clicked, this, &TF_Main::ToolButton2Click);
    connect(ToolButton3, &QToolButton::clicked, this, &TF_Main::ToolButton3Click);
    connect(ToolButton4, &QToolButton::clicked, this, &TF_Main::ToolButton4Click);
    connect(Timer1, &Timer::OnTimer, this, &TF_Main::Timer1Timer);
    connect(Timer2, &Timer::OnTimer, this, &TF_Main::Timer2Timer);
    connect(Splitter1, &QSplitter::splitterMoved, this, &TF_Main::Splitter1Moved);
    connect(CppWebBrowser1, &BrowserControl::DownloadBegin, this,
            &TF_Main::CppWebBrowser1DownloadBegin);
    connect(CppWebBrowser1, &BrowserControl::DownloadComplete, this,
            &TF_Main::CppWebBrowser1DownloadComplete);
    connect(CppWebBrowser1, &BrowserControl::Enter, this, &TF_Main::CppWebBrowser1Enter);
    connect(CppWebBrowser1, &BrowserControl::Exit, this, &TF_Main::CppWebBrowser1Exit);
    connect(CppWebBrowser1, &BrowserControl::CommandStateChange, this,
            &TF_Main::CppWebBrowser1CommandStateChange);
    connect(CppWebBrowser1, &BrowserControl::ExternalLink, this,
            &TF_Main::CppWebBrowser1ExternalLink);
    // Read when this window is activated, before the change to it arrives.
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this,
            [this](QWindow* focus) { m_ownWindowWasActive = focus != nullptr; });
}

// The window is activated from another window of this program (its first
// showing, a dialog or message box closing), or when the user comes back
// from another program: only the first kind shows the information page
// again, so coming back from another program keeps the page the user was on.
bool TF_Main::event(QEvent* event) {
    // When the user leaves for another program, the focus window becomes null and the flag false,
    // so the activation on return skips FormActivate. When a dialog of this program closes, the
    // flag is still true and FormActivate runs.
    if (event->type() == QEvent::WindowActivate && m_ownWindowWasActive) {
        FormActivate();
    }
    // Passed on in both cases, because Qt's own handling of the event must still take place.
    return QMainWindow::event(event);
}

// The pane's height is the splitter's first size; the text area takes the rest.
int TF_Main::paneHeight() const {
    // value(0) gives 0 instead of failing if the splitter has no sizes.
    return Splitter1->sizes().value(0);
}

// Keeps the total and moves only the boundary: with sizes 90 and 300, a height of 200 gives 200
// and 190. A height of 500 would leave -110, so the second size is held at 0 and the splitter fits
// both to its room. setSizes does not emit splitterMoved, so this call does not lead back into
// Splitter1Moved.
void TF_Main::setPaneHeight(int height) {
    const QList<int> sizes = Splitter1->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    Splitter1->setSizes({height, qMax(total - height, 0)});
}

}  // namespace ruleweave
