// The File menu: Open, Import, Save and Exit, and the conversion they share.
#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QTextCursor>
#include <QToolBar>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/conversion.h"
#include "core/messages.h"
#include "core/source_loading.h"
#include "platform/ansi_clipboard.h"
#include "platform/application.h"
#include "platform/close_guard.h"
#include "platform/file_names.h"
#include "platform/file_replacing.h"
#include "platform/memo.h"
#include "platform/memo_saving.h"
#include "platform/message_box.h"
#include "platform/screen_cursor.h"
#include "platform/source_file_reader.h"
#include "platform/status_bar.h"
#include "platform/system_errors.h"
#include "ui/U_ruleweave.h"
#include "ui/command_line.h"
#include "ui/refusal_texts.h"

namespace ruleweave {

namespace {

const QString kCaptionPrefix = QStringLiteral("ruleweave  -  ");
const QString kOpenFilter = QStringLiteral("CSVファイル|*.csv|全てのファイル|*.*");
// Parser messages name the source; clipboard text has no file name.
const QString kClipboardSourceName = QStringLiteral("クリップボード");
// A source from this size on is kept for Markdown コピー in a temporary file.
constexpr std::size_t kLargestSourceKeptInMemory = 1024 * 1024;
// Lines added between two looks at the pending events while a table is output.
constexpr int kOutputBatchLines = 1024;
// A batch of long lines is cut short at about this many bytes.
constexpr std::size_t kOutputBatchBytes = 4 * 1024 * 1024;
constexpr int kOutputIntervalMs = 20;

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// A converted table's text whole, in UTF-8 with look-alike characters as the
// input held them, for the clipboard.
class TableText final : public TableOutput {
public:
    bool write(std::string_view bytes) override {
        m_utf8 += bytes;
        return true;
    }
    QString text() const { return QString::fromStdString(m_utf8); }

private:
    std::string m_utf8;
};

// A converted table's lines, added to the text area as the conversion writes
// them, in batches with the pending events handled between them: the first
// screen shows at once, the window stays responsive without repainting for
// every line, and no whole copy of the table is made. The whole table is one
// undo step.
class MemoLines final : public TableOutput {
public:
    explicit MemoLines(Memo& memo) : m_memo(memo) { m_sinceEvents.start(); }

    bool write(std::string_view bytes) override {
        m_pending.append(bytes.data(), bytes.size());
        m_pendingLines += std::count(bytes.begin(), bytes.end(), '\n');
        if (m_pendingLines >= kOutputBatchLines || m_pending.size() >= kOutputBatchBytes) {
            addPendingLines();
        }
        return true;
    }

    // Adds what is left once the conversion has ended.
    void finish() { addPendingLines(); }

private:
    void addPendingLines() {
        const std::size_t end = m_pending.rfind('\n');
        if (end == std::string::npos) {
            return;
        }
        QStringList lines = QString::fromUtf8(m_pending.data(), static_cast<qsizetype>(end))
                                .split(QLatin1Char('\n'));
        m_pending.erase(0, end + 1);
        m_pendingLines = 0;
        m_memo.addLines(lines, m_added ? Memo::UndoStep::JoinPrevious : Memo::UndoStep::New);
        m_added = true;
        if (m_sinceEvents.elapsed() >= kOutputIntervalMs) {
            m_memo.moveCursor(QTextCursor::End);
            Application::ProcessMessages();
            m_sinceEvents.restart();
        }
    }

    Memo& m_memo;
    std::string m_pending;  // UTF-8 of whole lines, not yet added
    std::ptrdiff_t m_pendingLines = 0;
    bool m_added = false;
    QElapsedTimer m_sinceEvents;
};

// The question asked before a lossy save, naming the first character lost.
QString lossQuestion(long line, const QString& character) {
    return QStringLiteral(
               "%1 行目の文字「%2」は Shift_JIS で保存できません。\n"
               "「?」に置き換えて保存しますか?")
        .arg(line)
        .arg(character);
}

// Replacing another user's file would make it this user's; writing it in
// place keeps it theirs.
QString ownerQuestion(const QString& path) {
    return QStringLiteral(
               "ファイル %1 は別のユーザーのファイルです。\n"
               "持ち主を変えずに、このファイルにそのまま書き込みますか?")
        .arg(path);
}

// The name a file goes by in the caption and the messages: standard input
// has none of its own, and bytes that are not UTF-8 are shown escaped.
QString shownName(const QString& path) {
    return path == QLatin1String(kStandardInput) ? QStringLiteral("標準入力") : shownFileName(path);
}

// Why a file could not be read: one of the fixed texts alone, otherwise the
// file and the system's reason.
QString loadFailure(const LoadResult& loaded, const QString& path) {
    if (const char* message = fileErrorMessage(loaded.error)) {
        return text(message);
    }
    return QStringLiteral("ファイル %1 を読み込めません。\n%2")
        .arg(path, systemErrorText(loaded.systemError));
}

// The parser's fixed message after the source's name, then where the text
// broke a limit, where that is known.
QString refusalMessage(const QString& sourceName, const ParseResult& parse) {
    QString message = sourceName + text(parse.message());
    const QString place = refusalPlaceText(parse);
    if (!place.isEmpty()) {
        message += QLatin1Char('\n') + place;
    }
    return message;
}

}  // namespace

void TF_Main::N1Click() {
    OpenDialog1.Filter = kOpenFilter;
    if (!OpenDialog1.Execute()) {
        return;
    }
    RunConversion(Source::File);
}

void TF_Main::N13Click() {
    RunConversion(Source::Clipboard);
}

void TF_Main::N5Click() {
    if (!mayClose()) {
        return;
    }
    // Ending the message loop destroys the windows, which writes the settings.
    QCoreApplication::exit(0);
}

void TF_Main::EnableSystemClose(bool enable) {
    m_closeGuard->setCloseEnabled(enable);
}

void TF_Main::enterBusyState() {
    m_busy = true;
    EnableSystemClose(false);
    ScreenCursor::set(ScreenCursor::Shape::HourGlass);
    m_recordedTopLevelStates.clear();
    for (QAction* item : topLevelItems()) {
        m_recordedTopLevelStates.append(item->isEnabled());
        item->setEnabled(false);
    }
    ToolBar1->setEnabled(false);
}

void TF_Main::leaveBusyState(bool enableSave) {
    const QList<QAction*> items = topLevelItems();
    for (int i = 0; i < items.size(); ++i) {
        items[i]->setEnabled(m_recordedTopLevelStates.value(i, true));
    }
    if (enableSave) {
        N3->setEnabled(true);
    }
    ToolBar1->setEnabled(true);
    EnableSystemClose(true);
    ScreenCursor::set(ScreenCursor::Shape::Default);
    m_busy = false;
}

void TF_Main::RunConversion(Source source) {
    enterBusyState();
    try {
        if (source == Source::File) {
            Conversion.FileName = encodeFileName(OpenDialog1.FileName).toStdString();
            setWindowTitle(kCaptionPrefix + shownName(OpenDialog1.FileName));
        }

        // A stream too long to take, or gone silent, is rejected as the
        // parser rejects a text.
        bool tooLong = false;
        if (source == Source::File) {
            // Where recognition may read quotes, a stream is cut at a record's
            // end outside quotes, so that no record of a quoted text is lost.
            const bool quoted =
                inputFormat().readsQuotes() || (AutoFormat1->isChecked() && CSV1->isChecked());
            const LoadResult loaded = m_fileReader->load(Conversion, inputEncoding(), quoted);
            tooLong = loaded.error == FileError::TextTooLong;
            if (!loaded.ok() && !tooLong) {
                // Closing the window ended the reading: it closes, no more to say.
                if (!m_fileReader->closeRequested()) {
                    MessageBox::show(this, loadFailure(loaded, shownName(OpenDialog1.FileName)));
                }
                leaveBusyState();
                return;
            }
        } else {
            AnsiClipboard clipboard;
            if (!LoadClipboardText(Conversion, clipboard, inputEncoding())) {
                leaveBusyState();
                MessageBox::show(
                    this, clipboard.transferFailed()
                              ? QStringLiteral("クリップボードのデータを受け取れませんでした。")
                              : text(messages::kNoClipboardText));
                return;
            }
        }

        ConversionRequest request;
        request.format = inputFormat();
        request.recogniseFormat = AutoFormat1->isChecked();
        request.encoding = inputEncoding();
        request.lineType = Conversion.LineType;
        request.form = tableForm();
        request.countMailUnsafe = true;
        request.mailSafe = MailSafe1->isChecked();
        ConversionResult converted;
        // Disabling the text area takes the keyboard focus away; it comes back after.
        const bool memoHadFocus = focusWidget() == Memo1;
        if (tooLong) {
            converted = refusedAsTooLong(inputFormat(), RefusalCause::None);
        } else {
            Memo1->setEnabled(false);
            MemoLines table(*Memo1);
            converted = convertLoadedText(Conversion, request, false, table);
            table.finish();
            if (converted.outcome == ConversionResult::Outcome::TableWritten) {
                endTableOutput();
            }
            Memo1->setEnabled(true);
            if (memoHadFocus) {
                Memo1->setFocus();
            }
        }
        // Panel 0 names the format this conversion used.
        showInputFormat(converted.format);
        if (converted.outcome == ConversionResult::Outcome::NoLineType) {
            Conversion.SourceText.reset();
            leaveBusyState();
            return;
        }
        if (converted.outcome == ConversionResult::Outcome::TableWritten) {
            keepConvertedSource(converted.format, request.form.numbers);
            showTableMeasures(converted, request.form);
            if (source == Source::Clipboard) {
                setWindowTitle(kCaptionPrefix + QStringLiteral("from Clip Board"));
            }
        } else {
            const QString sourceName =
                source == Source::File ? shownName(fileName()) : kClipboardSourceName;
            MessageBox::show(this, refusalMessage(sourceName, converted.parse));
        }

        Conversion.SourceText.reset();
        leaveBusyState(true);
        repaint();
    } catch (...) {
        // An error escaping the conversion still gives the window back.
        Conversion.SourceText.reset();
        Memo1->setEnabled(true);
        if (m_busy) {
            leaveBusyState();
        }
        throw;
    }
}

void TF_Main::keepConvertedSource(InputFormat format, NumberRule numbers) {
    const std::string_view text = Conversion.SourceText ? Conversion.SourceText.get() : "";
    m_lastConverted = {{}, std::nullopt, Conversion.sourceForms, format, numbers};
    if (text.size() >= kLargestSourceKeptInMemory) {
        m_lastConverted.spilled =
            SpilledText::holding(text.data(), static_cast<qsizetype>(text.size()));
    }
    if (!m_lastConverted.spilled) {
        m_lastConverted.text = text;
    }
    MarkdownCopy1->setEnabled(true);
}

// The last table's source converted again, in the format it was read in,
// as a Markdown table; the text area stays as it is.
void TF_Main::MarkdownCopy1Click() {
    ConversionState markdown;
    const std::optional<SpilledText>& spilled = m_lastConverted.spilled;
    const std::size_t size =
        spilled ? static_cast<std::size_t>(spilled->size()) : m_lastConverted.text.size();
    markdown.SourceText = std::make_unique<char[]>(size + 1);
    if (spilled) {
        // A temporary file that cannot be read back (an I/O error) leaves the clipboard as it was.
        if (!spilled->readInto(markdown.SourceText.get())) {
            return;
        }
    } else {
        std::memcpy(markdown.SourceText.get(), m_lastConverted.text.data(), size);
    }
    markdown.SourceText[size] = '\0';
    markdown.sourceForms = m_lastConverted.forms;
    ConversionRequest request;
    request.format = m_lastConverted.format;
    request.form.markdown = true;
    request.form.numbers = m_lastConverted.numbers;
    TableText table;
    if (convertLoadedText(markdown, request, false, table).outcome ==
        ConversionResult::Outcome::TableWritten) {
        QGuiApplication::clipboard()->setText(table.text());
    }
}

// The caret follows the added lines, and the view with it.
void TF_Main::showOutputEnd() {
    Memo1->moveCursor(QTextCursor::End);
}

// The lines are all in: the view follows them to the end, and the edit
// items apply to them.
void TF_Main::endTableOutput() {
    showOutputEnd();
    Application::ProcessMessages();
    for (QAction* item : {N9, N8, N14, N10, N11}) {
        item->setEnabled(true);
    }
}

void TF_Main::N3Click() {
    if (!SaveDialog1.Execute()) {
        return;
    }
    const QString path = SaveDialog1.FileName;
    // The text is written a block at a time with the window answering: no
    // command and no typing may change it meanwhile.
    enterBusyState();
    const bool wasReadOnly = Memo1->isReadOnly();
    Memo1->setReadOnly(true);
    const MemoSaving text(*Memo1->document(), [this](long line, const QString& character) {
        return MessageBox::show(this, lossQuestion(line, character), MessageBox::Buttons::OkCancel,
                                MessageBox::Icon::Warning) == MessageBox::Result::Ok;
    });
    // A sync on a slow disk keeps the window answering too.
    ReplaceOptions options;
    options.meanwhile = [] { Application::ProcessMessages(); };
    FileReplaceResult written = replaceFileContents(path, text, options);
    if (written.outcome == FileReplaceResult::Outcome::OwnerNotKept &&
        MessageBox::show(this, ownerQuestion(path), MessageBox::Buttons::OkCancel,
                         MessageBox::Icon::Warning) == MessageBox::Result::Ok) {
        options.writeInPlaceForOtherOwner = true;
        written = replaceFileContents(path, text, options);
    }
    Memo1->setReadOnly(wasReadOnly);
    leaveBusyState();
    if (written.ok()) {
        Memo1->markSaved();
    }

    switch (written.outcome) {
        case FileReplaceResult::Outcome::CannotCreate:
            MessageBox::showError(
                this,
                QStringLiteral("ファイル %1 を作成できません。\n%2").arg(path, written.reason));
            break;
        case FileReplaceResult::Outcome::CannotWrite:
        case FileReplaceResult::Outcome::Refused:
            MessageBox::showError(
                this,
                QStringLiteral("ファイル %1 に書き込めません。\n%2").arg(path, written.reason));
            break;
        case FileReplaceResult::Outcome::Written:
        case FileReplaceResult::Outcome::OwnerNotKept:
        case FileReplaceResult::Outcome::Cancelled:
            break;
    }
}

}  // namespace ruleweave
