/*
 * Turns a parse result's cause and position into one Japanese sentence for the user, quoting
 * limits from a default-built TableLimits.
 */
#include "refusal_texts.h"

namespace ruleweave {

QString refusalPlaceText(const ParseResult& parse) {
    const TableLimits limits;
    const QString line = QString::number(parse.line);
    // Field and record indexes are shown one higher, so field 2 reads as 3, while the line number
    // is shown unchanged. The cast comes before the addition, so the sum is made in 64 bits.
    const QString field = QString::number(static_cast<qlonglong>(parse.field) + 1);
    switch (parse.cause) {
        case RefusalCause::Records:
            return QStringLiteral("%1 行目: %2 件目のレコードが上限の %3 件を超えています。")
                .arg(line, QString::number(static_cast<qlonglong>(parse.record) + 1),
                     QString::number(limits.records));
        case RefusalCause::Fields:
            return QStringLiteral(
                       "%1 行目: %2 番目のフィールドが 1 レコードの上限 %3 個を超えています。")
                .arg(line, field, QString::number(limits.fields));
        case RefusalCause::FieldBytes:
            return QStringLiteral(
                       "%1 行目 %2 番目のフィールド: Shift_JIS で %3 バイトあり、"
                       "1 フィールドの上限 %4 バイトを超えています。")
                .arg(line, field, QString::number(parse.fieldLength),
                     QString::number(static_cast<qulonglong>(limits.fieldBytes)));
        case RefusalCause::OpenQuote:
            return QStringLiteral("%1 行目 %2 番目のフィールド: 開いた引用符が閉じられていません。")
                .arg(line, field);
        case RefusalCause::Memory:
            return QStringLiteral("テキストがメモリに収まりません。");
        case RefusalCause::StreamText:
        // Both causes fall through to the empty string. With no default label, compilers that
        // check enum switches can report a cause added later.
        case RefusalCause::None:
            break;
    }
    return {};
}

}  // namespace ruleweave
