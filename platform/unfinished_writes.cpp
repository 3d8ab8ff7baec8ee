/*
 * Turns the kept copies that settling the write records returns into warning boxes, decoding each
 * path from raw bytes for display.
 */
#include "unfinished_writes.h"

#include <QFile>

#include "platform/file_names.h"
#include "platform/message_box.h"
#include "platform/write_journal.h"

namespace ruleweave {

namespace {

QString shown(const std::string& path) {
    return shownFileName(decodeFileName(QByteArray::fromStdString(path)));
}

}  // namespace

void reportUnfinishedWrites(QWidget* parent) {
    // The records are deleted as they are read, so a kept copy is reported only once.
    for (const KeptCopy& kept : settleUnfinishedWrites()) {
        MessageBox::show(
            parent,
            QStringLiteral("ファイル %1 を書き込んでいる間にプログラムが終了しました。\n"
                           "書き込む前の内容を %2 に残してあります。")
                .arg(shown(kept.target), shown(kept.copy)),
            MessageBox::Buttons::Ok, MessageBox::Icon::Warning);
    }
}

}  // namespace ruleweave
