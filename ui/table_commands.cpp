// The items of the Edit menu and of the text area's context menu for the
// tables the text holds: the cells of the table at the cursor (or of the
// tables in the selection) copied as CSV or as TAB text, or the tables
// written again in place as a conversion would now draw them (or with the
// characters a mail breaks replaced, mail_commands.cpp).
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <optional>
#include <string>
#include <vector>

#include "core/conversion.h"
#include "core/delimited_text.h"
#include "core/source_loading.h"
#include "core/table_reader.h"
#include "platform/memo.h"
#include "platform/message_box.h"
#include "ui/U_ruleweave.h"

namespace ruleweave {

namespace {

// A line a table may take: it starts with a glyph a rule or a record line
// of some line type, or a Markdown row, starts with. Only its first
// character is looked at, not copied out with the rest of the line.
bool mayBeTableLine(const QTextBlock& block) {
    static const QString kFirstGlyphs = QStringLiteral("┏┌+|┃│┣├┠┗└");
    return block.length() > 1 &&
           kFirstGlyphs.contains(block.document()->characterAt(block.position()));
}

// The lines around the cursor or its selection that may be a table's.
struct LinesAround {
    QTextBlock selectedFirst, selectedLast;
    QTextBlock first, last;
    int count() const { return last.blockNumber() - first.blockNumber() + 1; }
};

LinesAround linesAround(const QTextCursor& cursor) {
    const QTextDocument* document = cursor.document();
    LinesAround lines;
    lines.selectedFirst = document->findBlock(cursor.selectionStart());
    lines.selectedLast = document->findBlock(cursor.selectionEnd());
    lines.first = lines.selectedFirst;
    while (lines.first.previous().isValid() && mayBeTableLine(lines.first.previous())) {
        lines.first = lines.first.previous();
    }
    lines.last = lines.selectedLast;
    while (lines.last.next().isValid() && mayBeTableLine(lines.last.next())) {
        lines.last = lines.last.next();
    }
    return lines;
}

// The tables that hold the cursor or meet its selection; their lines count
// from the block `firstBlock`.
struct TablesAtCursor {
    int firstBlock = 0;
    std::vector<ReadTable> tables;
};

// Only the lines around the cursor that may be a table's are read.
TablesAtCursor tablesAt(const LinesAround& lines) {
    std::string text;
    for (QTextBlock block = lines.first; block.isValid(); block = block.next()) {
        text += block.text().toStdString();
        text += '\n';
        if (block == lines.last) {
            break;
        }
    }
    TablesAtCursor found{lines.first.blockNumber(), {}};
    const auto from =
        static_cast<std::size_t>(lines.selectedFirst.blockNumber() - found.firstBlock);
    const auto to = static_cast<std::size_t>(lines.selectedLast.blockNumber() - found.firstBlock);
    for (ReadTable& table : readTables(text, TextCode::Utf8)) {
        if (table.firstLine <= to && table.endLine > from) {
            found.tables.push_back(std::move(table));
        }
    }
    return found;
}

TablesAtCursor tablesAt(const QTextCursor& cursor) {
    return tablesAt(linesAround(cursor));
}

// Past this many lines that may be a table's, the menu does not read them
// all to grey its items (a large table would hold it up each time it
// opens): the items stay enabled, and do nothing where no table is found.
constexpr int kLinesReadForTheMenu = 2000;

using RecordWriter = void (*)(const std::vector<std::string>&, std::string_view, std::string&);

// The cells of each table, one record a line, the tables apart by an empty line.
QString cellsText(const std::vector<ReadTable>& tables, RecordWriter write) {
    std::string text;
    for (const ReadTable& table : tables) {
        if (!text.empty()) {
            text += '\n';
        }
        for (const auto& record : table.records) {
            write(record, "\n", text);
        }
    }
    return QString::fromStdString(text);
}

class TableLines final : public TableOutput {
public:
    bool write(std::string_view bytes) override {
        m_utf8 += bytes;
        return true;
    }
    // The lines without the line feed after the last.
    QString text() const {
        QString text = QString::fromStdString(m_utf8);
        if (text.endsWith(QLatin1Char('\n'))) {
            text.chop(1);
        }
        return text;
    }

private:
    std::string m_utf8;
};

}  // namespace

void TF_Main::createTableItems() {
    N2->addSeparator();
    CsvCopy1 = N2->addAction(QStringLiteral("表をCSVとしてコピー(&V)"));
    TabCopy1 = N2->addAction(QStringLiteral("表をTab区切りでコピー(&B)"));
    Redraw1 = N2->addAction(QStringLiteral("表を作り直す(&W)"));
    MailSafeTables1 = N2->addAction(QStringLiteral("メール向けの文字に置き換える(&K)"));
    QAction* const edit = N2->menuAction();
    onMenuItem(CsvCopy1, edit, &TF_Main::CsvCopy1Click);
    onMenuItem(TabCopy1, edit, &TF_Main::TabCopy1Click);
    onMenuItem(Redraw1, edit, &TF_Main::Redraw1Click);
    onMenuItem(MailSafeTables1, edit, &TF_Main::MailSafeTables1Click);
    Memo1->setContextItems({CsvCopy1, TabCopy1, Redraw1, MailSafeTables1});
    connect(N2, &QMenu::aboutToShow, this, &TF_Main::UpdateTableItems);
    connect(Memo1, &Memo::contextMenuAboutToShow, this, &TF_Main::UpdateTableItems);
    UpdateTableItems();
}

void TF_Main::UpdateTableItems() {
    const LinesAround lines = linesAround(Memo1->textCursor());
    const bool atTable = lines.count() > kLinesReadForTheMenu || !tablesAt(lines).tables.empty();
    for (QAction* item : {CsvCopy1, TabCopy1, Redraw1, MailSafeTables1}) {
        item->setEnabled(atTable);
    }
}

void TF_Main::CsvCopy1Click() {
    const TablesAtCursor found = tablesAt(Memo1->textCursor());
    if (!found.tables.empty()) {
        QGuiApplication::clipboard()->setText(cellsText(found.tables, appendCsvRecord));
    }
}

void TF_Main::TabCopy1Click() {
    const TablesAtCursor found = tablesAt(Memo1->textCursor());
    if (!found.tables.empty()) {
        QGuiApplication::clipboard()->setText(cellsText(found.tables, appendTabRecord));
    }
}

// Each table's cells are converted again, as quoted CSV, with the line type
// and the table's form now set; the new lines take the old ones' place, all
// of them one undo step.
void TF_Main::Redraw1Click() {
    redrawTables([this](const ReadTable&) {
        ConversionRequest request;
        request.lineType = Conversion.LineType;
        request.form = tableForm();
        return request;
    });
}

std::uint64_t TF_Main::redrawTables(
    const std::function<ConversionRequest(const ReadTable&)>& requestFor) {
    const TablesAtCursor found = tablesAt(Memo1->textCursor());
    QTextDocument* document = Memo1->document();
    std::uint64_t mailUnsafe = 0;
    QTextCursor edit(document);
    edit.beginEditBlock();
    // From the last table up, so that the lines above keep their numbers.
    for (auto table = found.tables.rbegin(); table != found.tables.rend(); ++table) {
        std::string source;
        for (const auto& record : table->records) {
            appendCsvRecord(record, "\n", source);
        }
        ConversionState state;
        state.SourceText = makeSourceText(source, InputEncoding::Utf8, &state.sourceForms);
        ConversionRequest request = requestFor(*table);
        request.format = InputFormat::quotedCsv();
        TableLines lines;
        const ConversionResult converted = convertLoadedText(state, request, true, lines);
        if (converted.outcome == ConversionResult::Outcome::Rejected) {
            MessageBox::show(this,
                             QStringLiteral("表") + QString::fromUtf8(converted.parse.message()));
        }
        if (converted.outcome != ConversionResult::Outcome::TableWritten) {
            continue;
        }
        mailUnsafe += converted.mailUnsafe.count;
        const QTextBlock first =
            document->findBlockByNumber(found.firstBlock + static_cast<int>(table->firstLine));
        const QTextBlock last =
            document->findBlockByNumber(found.firstBlock + static_cast<int>(table->endLine) - 1);
        edit.setPosition(first.position());
        edit.setPosition(last.position() + last.length() - 1, QTextCursor::KeepAnchor);
        edit.insertText(lines.text());
    }
    edit.endEditBlock();
    return mailUnsafe;
}

}  // namespace ruleweave
