// The items of the Edit menu and of the text area's context menu for the
// tables the text holds: the cells of the table at the cursor (or of the
// tables in the selection) copied as CSV or as TAB text, or the tables
// written again in place as a conversion would now draw them.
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
// of some line type, or a Markdown row, starts with.
bool mayBeTableLine(const QString& line) {
    static const QString kFirstGlyphs = QStringLiteral("┏┌+|┃│┣├┠┗└");
    return !line.isEmpty() && kFirstGlyphs.contains(line.front());
}

// The tables that hold the cursor or meet its selection; their lines count
// from the block `firstBlock`.
struct TablesAtCursor {
    int firstBlock = 0;
    std::vector<ReadTable> tables;
};

// Only the lines around the cursor that may be a table's are read.
TablesAtCursor tablesAt(const QTextCursor& cursor) {
    const QTextDocument* document = cursor.document();
    const QTextBlock selectedFirst = document->findBlock(cursor.selectionStart());
    const QTextBlock selectedLast = document->findBlock(cursor.selectionEnd());
    QTextBlock first = selectedFirst;
    while (first.previous().isValid() && mayBeTableLine(first.previous().text())) {
        first = first.previous();
    }
    QTextBlock last = selectedLast;
    while (last.next().isValid() && mayBeTableLine(last.next().text())) {
        last = last.next();
    }
    std::string text;
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        text += block.text().toStdString();
        text += '\n';
        if (block == last) {
            break;
        }
    }
    TablesAtCursor found{first.blockNumber(), {}};
    const auto from = static_cast<std::size_t>(selectedFirst.blockNumber() - found.firstBlock);
    const auto to = static_cast<std::size_t>(selectedLast.blockNumber() - found.firstBlock);
    for (ReadTable& table : readTables(text, TextCode::Utf8)) {
        if (table.firstLine <= to && table.endLine > from) {
            found.tables.push_back(std::move(table));
        }
    }
    return found;
}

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
    QAction* const edit = N2->menuAction();
    onMenuItem(CsvCopy1, edit, &TF_Main::CsvCopy1Click);
    onMenuItem(TabCopy1, edit, &TF_Main::TabCopy1Click);
    onMenuItem(Redraw1, edit, &TF_Main::Redraw1Click);
    Memo1->setContextItems({CsvCopy1, TabCopy1, Redraw1});
    connect(N2, &QMenu::aboutToShow, this, &TF_Main::UpdateTableItems);
    connect(Memo1, &Memo::contextMenuAboutToShow, this, &TF_Main::UpdateTableItems);
    UpdateTableItems();
}

void TF_Main::UpdateTableItems() {
    const bool atTable = !tablesAt(Memo1->textCursor()).tables.empty();
    for (QAction* item : {CsvCopy1, TabCopy1, Redraw1}) {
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
    const TablesAtCursor found = tablesAt(Memo1->textCursor());
    QTextDocument* document = Memo1->document();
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
        ConversionRequest request;
        request.format = InputFormat::quotedCsv();
        request.lineType = Conversion.LineType;
        request.form = tableForm();
        TableLines lines;
        const ConversionResult converted = convertLoadedText(state, request, true, lines);
        if (converted.outcome == ConversionResult::Outcome::Rejected) {
            MessageBox::show(this,
                             QStringLiteral("表") + QString::fromUtf8(converted.parse.message()));
        }
        if (converted.outcome != ConversionResult::Outcome::TableWritten) {
            continue;
        }
        const QTextBlock first =
            document->findBlockByNumber(found.firstBlock + static_cast<int>(table->firstLine));
        const QTextBlock last =
            document->findBlockByNumber(found.firstBlock + static_cast<int>(table->endLine) - 1);
        edit.setPosition(first.position());
        edit.setPosition(last.position() + last.length() - 1, QTextCursor::KeepAnchor);
        edit.insertText(lines.text());
    }
    edit.endEditBlock();
}

}  // namespace ruleweave
