#pragma once

// Carries fixed names (see "Naming style" in docs/architecture.md):
// TF_Main, F_Main; its components MainMenu1, N1 to N5, N8 to N16, CSV1,
// Tab1, T1, S1, F1, H1, Fail1, ToolBar1, ToolButton1 to ToolButton5, Memo1,
// Splitter1, CppWebBrowser1, StatusBar1, ImageList1, Timer1, Timer2,
// OpenDialog1, SaveDialog1, FontDialog1; its handlers N1Click, N3Click,
// N5Click, N8Click to N11Click, N13Click, N14Click, CSV1Click, Tab1Click,
// T1Click, F1Click, H1Click, ToolButton1Click to ToolButton4Click,
// Splitter1Moved, Timer1Timer, Timer2Timer, FormActivate, FormDestroy,
// CppWebBrowser1DownloadBegin, CppWebBrowser1DownloadComplete,
// CppWebBrowser1CommandStateChange, CppWebBrowser1Enter, CppWebBrowser1Exit;
// and the operations RunConversion, EnableSystemClose and UpdateEditMenu.

#include <QMainWindow>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "core/conversion_request.h"
#include "core/conversion_state.h"
#include "core/input_format.h"
#include "core/mail_fit.h"
#include "core/source_loading.h"
#include "core/table_form.h"
#include "platform/image_list.h"
#include "platform/modal_dialogs.h"
#include "platform/spilled_text.h"

class QAction;
class QMenu;
class QMenuBar;
class QSplitter;
class QUrl;
class QToolBar;

namespace ruleweave {

class BrowserControl;
class CloseGuard;
struct ReadTable;
class SourceFileReader;
class Memo;
class StatusBar;
class Timer;
class WindowPlacement;

// The main window: menus, toolbar, web pane, text area and status bar, and
// the whole conversion state. Its command handlers are defined one file per
// command group: conversion_commands.cpp, edit_commands.cpp, settings.cpp,
// about_command.cpp,
// line_type_command.cpp, font_command.cpp, word_wrap_command.cpp,
// table_form_commands.cpp, table_commands.cpp, closing.cpp,
// files_from_outside.cpp, encoding_commands.cpp and web_pane_commands.cpp.
class TF_Main : public QMainWindow {
    Q_OBJECT

public:
    using BrowserFactory = std::function<BrowserControl*(QWidget* parent)>;

    struct Options {
        // Makes the web pane's browser; by default the program's own
        // (makePaneBrowser).
        BrowserFactory makeBrowser;
        // The settings file; by default the one settingsPathFor() gives for
        // the executable.
        QString settingsPath;
        // The executable the settings file is found for; by default this
        // program's own.
        QString executablePath;
        // The folders of an installed program; by default those this build
        // installs to.
        std::optional<QStringList> installedFolders;
        // How long a stream (a pipe, a FIFO) may send nothing before Open
        // gives up on it; by default 5 s.
        std::optional<std::chrono::milliseconds> streamSilenceLimit;
    };

    explicit TF_Main(Options options = {}, QWidget* parent = nullptr);
    ~TF_Main() override;

    // The web pane's reload interval in milliseconds, and its normal height,
    // also the least it keeps for good.
    static constexpr int kRefreshInterval = 300000;
    static constexpr int kNormalPaneHeight = 90;

    // Components, in their designed order.
    QMenuBar* MainMenu1;
    QMenu* Fail1;    // ファイル menu
    QAction* N1;     // 開く: open a file and convert it
    QAction* N3;     // 保存: save the text area
    QAction* N4;     // separator before 終了
    QAction* N5;     // 終了: exit
    QMenu* N2;       // 編集 menu
    QAction* Undo1;  // 元に戻す: undo in the text area
    QAction* Redo1;  // やり直し: redo in the text area
    OpenDialog OpenDialog1{this};
    SaveDialog SaveDialog1{this};
    Timer* Timer1;                   // reloads the web pane
    BrowserControl* CppWebBrowser1;  // the web pane's browser
    Memo* Memo1;                     // the text area that receives the tables
    QSplitter* Splitter1;            // between the web pane and the text area
    Timer* Timer2;                   // brings a pane dragged too low back to its height
    QToolBar* ToolBar1;              // the web pane's toolbar
    ImageToolButton* ToolButton1;    // 戻る: back
    ImageToolButton* ToolButton2;    // 進む: forward
    ImageToolButton* ToolButton3;    // 再読込: reload
    ImageToolButton* ToolButton4;    // ホーム: the information page
    QAction* ToolButton5;            // separator after the buttons
    QMenu* H1;                       // ヘルプ menu
    QAction* ShowHelp1;              // ヘルプを表示: enlarges or restores the web pane
    QAction* About1;                 // バージョン情報: name, version and licence
    QAction* N8;                     // コピー: copy
    QAction* N9;                     // 切り取り: cut
    QAction* N10;                    // 全て選択: select all
    QAction* N11;                    // 削除: delete
    QAction* N12;                    // separator before インポート
    QAction* N13;                    // インポート: convert the clipboard's text
    QAction* N14;                    // 貼り付け: paste
    QMenu* S1;                       // 設定 menu
    QMenu* N15;                      // 入力形式 submenu
    QAction* T1;                     // 罫線ﾀｲﾌﾟ: the line-type dialog
    QAction* N16;                    // separator before フォント
    QAction* F1;                     // フォント: the text area's font
    QAction* WordWrap1;              // 右端で折り返す: lines wrap at the text area's edge
    QAction* CSV1;                   // CSV形式: comma-separated input
    QAction* Tab1;                   // Tab区切り: tab-separated input
    QMenu* Encoding1;                // 文字コード submenu: how Open and Import decode text
    QAction* AutoEncoding1;          // 自動判別: recognised by the encoding rule
    QAction* ShiftJis1;              // Shift_JIS: the bytes as they are
    QAction* Utf81;                  // UTF-8: converted from UTF-8
    QAction* Utf161;                 // UTF-16: converted from UTF-16
    QAction* Quoted1;                // 引用符を解釈する: quoted CSV input
    QAction* AutoFormat1;       // 形式を自動判別: TAB, CSV or quoted CSV by the text's shape
    QAction* HeaderRuleOnly1;   // 見出しの下だけ罫線: one rule, under the first record
    QAction* MaxColumnWidth1;   // 列の最大幅: the widest a column may be before cells wrap
    QAction* JapaneseNumbers1;  // 通貨・割合・日付も右寄せ: office numbers aligned right
    QAction* MarkdownCopy1;  // Markdownの表としてコピー: the last table again, as Markdown
    QAction* CsvCopy1;       // 表をCSVとしてコピー: the cells of the table at the cursor
    QAction* TabCopy1;       // 表をTab区切りでコピー: the same as TAB text
    QAction* Redraw1;        // 表を作り直す: the table drawn again in place
    QAction* MailWidth1;     // メールの折り返し幅: the width a mail's lines wrap at
    QAction* FitToMail1;  // メール幅に収める: columns narrowed so the table fits that width
    QAction* MailSafe1;   // メール向けの文字にする: characters mail breaks in safe forms
    QAction*
        MailSafeTables1;  // メール向けの文字に置き換える: the tables in the selection, in place
    FontDialog FontDialog1{this};
    StatusBar* StatusBar1;  // panels: input format, line type, the table's width, its characters
    ImageList ImageList1{16, 16};  // the toolbar's pictures

    // The conversion fields: ColCount, RowCount, ColWidth, SourceText,
    // LineType and FileName (the native path).
    ConversionState Conversion;

    // The path of the last opened file as the user chose it.
    QString fileName() const;
    // The settings file this window reads and writes.
    const QString& settingsPath() const { return m_settingsPath; }
    // The top-level menu items, in menu order: File, Edit, Settings, Help.
    QList<QAction*> topLevelItems() const;
    bool isBusy() const { return m_busy; }

    // File menu (conversion_commands.cpp).
    void N1Click();
    void N13Click();
    void N3Click();
    void N5Click();
    enum class Source { File, Clipboard };
    void RunConversion(Source source);
    // Keeps the text of a conversion that wrote its table (conversion_commands.cpp).
    void keepConvertedSource(InputFormat format, NumberRule numbers);
    // Files named on the command line or dropped on the window
    // (files_from_outside.cpp): each converted in order as File > Open does.
    void openFiles(const QStringList& paths);
    void EnableSystemClose(bool enable);

    // Closing (closing.cpp). Whether the window may close: true at once
    // unless the text area holds hand edits, otherwise as the user answers
    // 変更を保存しますか? (保存 saves first, and a save not done keeps it open).
    bool mayClose();
    // Ends the program as 終了 does, without a question: for the signals
    // that ask a program to end. Errors at the end go to standard error.
    void endWithoutQuestion();
    bool endingWithoutQuestion() const { return m_endingWithoutQuestion; }

    // Edit and Settings menus (edit_commands.cpp, font_command.cpp,
    // line_type_command.cpp, encoding_commands.cpp, word_wrap_command.cpp,
    // table_form_commands.cpp).
    void Undo1Click();
    void Redo1Click();
    void N9Click();
    void N8Click();
    void N14Click();
    void N10Click();
    void N11Click();
    void CSV1Click();
    void Tab1Click();
    void Quoted1Click();
    void F1Click();
    void T1Click();
    void AutoEncoding1Click();
    void ShiftJis1Click();
    void Utf81Click();
    void Utf161Click();
    void AutoFormat1Click();
    void WordWrap1Click();
    void HeaderRuleOnly1Click();
    void MaxColumnWidth1Click();
    void JapaneseNumbers1Click();
    // The widest a column may be before its cells wrap, 0 for no limit.
    void selectMaxColumnWidth(int width);
    void MarkdownCopy1Click();
    // The tables at the cursor (table_commands.cpp); their items are enabled
    // only where the cursor or the selection meets a table.
    void CsvCopy1Click();
    void TabCopy1Click();
    void Redraw1Click();
    // The tables at the cursor or in the selection converted again from
    // their cells, each with the request `requestFor` makes for it, in place,
    // as one undo step; the characters outside JIS X 0208 the new tables hold.
    std::uint64_t redrawTables(
        const std::function<ConversionRequest(const ReadTable&)>& requestFor);
    void UpdateTableItems();
    // The mail's width and the characters mail breaks (mail_commands.cpp).
    void MailWidth1Click();
    void FitToMail1Click();
    void MailSafe1Click();
    // The tables that meet the selection, or hold the cursor, read back
    // into their cells and written again with mail-safe characters, in
    // their own line type, as one undo step.
    void MailSafeTables1Click();
    // The width a mail's lines wrap at, 0 for no check.
    void selectMailWidth(int width);
    int mailWidth() const { return m_mailWidth; }
    // The status panels after a conversion wrote a table: its width beside
    // the mail's, and the characters outside JIS X 0208 it holds.
    void showTableMeasures(const ConversionResult& converted, const TableForm& form);
    // Whether the text area's lines wrap, with the item's check mark.
    void selectWordWrap(bool on);
    void UpdateEditMenu();
    // CSV (true) or TAB as the input format, with its check mark and panel text.
    void selectInputFormat(bool csv);
    void showInputFormat(InputFormat format);
    // The encoding of the next conversion's text, as its item's mark shows.
    void selectInputEncoding(InputEncoding encoding);
    InputEncoding inputEncoding() const;
    // The input format as the parser reads it from the check marks.
    InputFormat inputFormat() const;
    // The table's form as the Settings menu's items give it
    // (table_form_commands.cpp).
    TableForm tableForm() const;

    // Settings file (settings.cpp).
    void readSettings();
    void FormDestroy();

    // Web pane (web_pane_commands.cpp).
    void FormActivate();
    void ToolButton1Click();
    void ToolButton2Click();
    void ToolButton3Click();
    void ToolButton4Click();
    void Timer1Timer();
    void CppWebBrowser1DownloadBegin();
    void CppWebBrowser1DownloadComplete();
    void CppWebBrowser1Enter();
    void CppWebBrowser1Exit();
    void CppWebBrowser1CommandStateChange(int Command, bool Enable);
    void CppWebBrowser1ExternalLink(const QUrl& url);
    void Splitter1Moved();
    void Timer2Timer();
    void H1Click();
    void About1Click();
    int paneHeight() const;
    void setPaneHeight(int height);

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createMenus();
    void createToolBar();
    void createPaneAndTextArea(const BrowserFactory& makeBrowser);
    void createStatusBar();
    void connectHandlers();
    void createFileDrop();
    void createTableItems();
    // Runs `handler` for `item` only while every menu above the item is enabled.
    void onMenuItem(QAction* item, QAction* topLevel, void (TF_Main::*handler)());

    // The output step of a conversion: the table's lines added to Memo1.
    void endTableOutput();
    void showOutputEnd();
    void enterBusyState();
    // Gives the menus, toolbar, Close item and cursor back; with `enableSave`
    // also enables Save, as the end of a conversion that loaded its text does.
    void leaveBusyState(bool enableSave = false);

    QString m_settingsPath;
    // Why the settings file is neither read nor written; empty where it is.
    QString m_settingsRefusal;
    int m_maxColumnWidth = 0;
    int m_mailWidth = kUsualMailWidth;
    // The text of the last conversion that wrote a table, for MarkdownCopy1Click.
    // A large source waits in a temporary file: most tables are never
    // copied as Markdown.
    struct ConvertedSource {
        std::string text;
        std::optional<SpilledText> spilled;
        LookAlikeForms forms;
        InputFormat format;
        NumberRule numbers = NumberRule::Plain;
    };
    ConvertedSource m_lastConverted;
    // Kept for the settings file (settings.cpp): the window's outer bounds, and
    // the bits of Memo1's font style that select no style but are written back.
    WindowPlacement* m_placement = nullptr;
    int m_fontStyleSpareBits = 0;
    CloseGuard* m_closeGuard;
    SourceFileReader* m_fileReader;
    bool m_busy = false;
    bool m_endingWithoutQuestion = false;
    QList<bool> m_recordedTopLevelStates;
    // Whether a window of this program had the focus before the last change
    // of focus; true until the first, so the first showing counts.
    bool m_ownWindowWasActive = true;
};

// The single instance of the main window.
extern TF_Main* F_Main;

}  // namespace ruleweave
