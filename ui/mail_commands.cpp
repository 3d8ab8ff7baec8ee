// The Settings menu's items for tables pasted into a mail: the width its
// lines wrap at, fitting the table to it, and the characters mail breaks; the status panels that
// show how the last table measures against it.
#include <QAction>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/conversion.h"
#include "core/conversion_request.h"
#include "core/delimited_text.h"
#include "core/mail_fit.h"
#include "core/source_loading.h"
#include "core/table_reader.h"
#include "platform/memo.h"
#include "platform/status_bar.h"
#include "ui/U_ruleweave.h"
#include "ui/mail_width_dialog.h"
#include "ui/status_texts.h"

namespace ruleweave {

namespace {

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

// The table's cells converted again with mail-safe characters, in its own
// line type and rules (a Markdown table as Markdown); nothing where the
// conversion writes no table.
std::optional<QString> mailSafeTable(const ReadTable& table, NumberRule numbers,
                                     std::uint64_t& kept) {
    std::string source;
    for (const auto& record : table.records) {
        appendCsvRecord(record, "\n", source);
    }
    ConversionState state;
    state.SourceText = makeSourceText(source, InputEncoding::Utf8, &state.sourceForms);
    ConversionRequest request;
    request.format = InputFormat::quotedCsv();
    request.lineType = table.markdown() ? 1 : table.lineType;
    request.form.markdown = table.markdown();
    request.form.numbers = numbers;
    const bool everyRule =
        std::find(table.ruleBelow.begin(), table.ruleBelow.end(), false) == table.ruleBelow.end();
    request.form.rules = everyRule ? TableForm::Rules::All : TableForm::Rules::HeadingOnly;
    request.mailSafe = true;
    TableLines lines;
    const ConversionResult converted = convertLoadedText(state, request, true, lines);
    if (converted.outcome != ConversionResult::Outcome::TableWritten) {
        return std::nullopt;
    }
    kept += converted.mailUnsafe.count;
    return lines.text();
}

}  // namespace

void TF_Main::MailWidth1Click() {
    MailWidthDialog dialog(this);
    if (const std::optional<int> width = dialog.ask(m_mailWidth)) {
        selectMailWidth(*width);
    }
}

// Takes effect at the next conversion; the table shown stays as it is.
void TF_Main::FitToMail1Click() {
    FitToMail1->setChecked(!FitToMail1->isChecked());
}

// Takes effect at the next conversion, as the item above.
void TF_Main::MailSafe1Click() {
    MailSafe1->setChecked(!MailSafe1->isChecked());
}

void TF_Main::MailSafeTables1Click() {
    QTextDocument* document = Memo1->document();
    const QTextCursor cursor = Memo1->textCursor();
    const auto from =
        static_cast<std::size_t>(document->findBlock(cursor.selectionStart()).blockNumber());
    const auto to =
        static_cast<std::size_t>(document->findBlock(cursor.selectionEnd()).blockNumber());
    const std::vector<ReadTable> tables =
        readTables(document->toPlainText().toStdString() + '\n', TextCode::Utf8);
    std::uint64_t kept = 0;
    bool replaced = false;
    QTextCursor edit(document);
    edit.beginEditBlock();
    // From the last table up, so that the lines above keep their numbers.
    for (auto table = tables.rbegin(); table != tables.rend(); ++table) {
        if (table->firstLine > to || table->endLine <= from) {
            continue;
        }
        const std::optional<QString> safe = mailSafeTable(*table, tableForm().numbers, kept);
        if (!safe) {
            continue;
        }
        const QTextBlock first = document->findBlockByNumber(static_cast<int>(table->firstLine));
        const QTextBlock last = document->findBlockByNumber(static_cast<int>(table->endLine) - 1);
        edit.setPosition(first.position());
        edit.setPosition(last.position() + last.length() - 1, QTextCursor::KeepAnchor);
        edit.insertText(*safe);
        replaced = true;
    }
    edit.endEditBlock();
    if (replaced) {
        StatusBar1->setPanelText(3, QStringLiteral("機種依存文字 %1").arg(kept));
    }
}

void TF_Main::selectMailWidth(int width) {
    m_mailWidth = width;
}

void TF_Main::showTableMeasures(const ConversionResult& converted, const TableForm& form) {
    StatusBar1->setPanelText(2,
                             tableWidthPanelText(converted.width, m_mailWidth, form.fitWidth > 0));
    StatusBar1->setPanelText(3, QStringLiteral("機種依存文字 %1").arg(converted.mailUnsafe.count));
}

}  // namespace ruleweave
