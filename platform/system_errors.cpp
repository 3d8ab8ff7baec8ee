/*
 * Turns an errno value into a fixed Japanese sentence through one switch, so the same number gives
 * the same words whichever call failed. A value with no case of its own still gets a sentence,
 * with its number in it.
 */
#include "system_errors.h"

#include <cerrno>

namespace ruleweave {

QString systemErrorText(int error) {
    switch (error) {
        case ENOSPC:
            return QStringLiteral("ディスクの空き領域が不足しています。");
        case EDQUOT:
            return QStringLiteral("ディスク使用量の上限（クォータ）を超えています。");
        case EFBIG:
            return QStringLiteral("ファイルが大きすぎます。");
        case EACCES:
            return QStringLiteral("アクセスが拒否されました。");
        case EPERM:
            return QStringLiteral("この操作は許可されていません。");
        case EROFS:
            return QStringLiteral("読み取り専用のファイルシステムです。");
        case EIO:
            return QStringLiteral("入出力エラーが発生しました。");
        case ENOENT:
            return QStringLiteral("ファイルまたはフォルダがありません。");
        case ENOTDIR:
            return QStringLiteral("パスの途中にフォルダでないものがあります。");
        case EISDIR:
            return QStringLiteral("フォルダです。");
        case ELOOP:
            return QStringLiteral("シンボリックリンクの階層が多すぎます。");
        case ENAMETOOLONG:
            return QStringLiteral("ファイル名が長すぎます。");
        // EMFILE is the process's own limit on open files and ENFILE the system's; the reader gets
        // one sentence for both.
        case EMFILE:
        case ENFILE:
            return QStringLiteral("開いているファイルが多すぎます。");
        case ENXIO:
            return QStringLiteral("デバイスまたはアドレスがありません。");
        case ENODEV:
            return QStringLiteral("デバイスがありません。");
        case EBUSY:
        case ETXTBSY:
            return QStringLiteral("ファイルが使用中です。");
        case ENOMEM:
            return QStringLiteral("メモリが不足しています。");
        // EWOULDBLOCK has the same value on Linux, so a case for it beside this one would not
        // compile there.
        case EAGAIN:
            return QStringLiteral("一時的に利用できません。");
        case EEXIST:
            return QStringLiteral("ファイルが既に存在します。");
        case ESTALE:
            return QStringLiteral("ネットワーク上のファイルが見つからなくなりました。");
        case ENOTCONN:
        case ECONNREFUSED:
            return QStringLiteral("接続されていません。");
        case EINVAL:
            return QStringLiteral("この場所では扱えない操作です。");
        // Zero lands here too, as does EPIPE: being 32 on Linux, it is shown as エラー番号 32.
        default:
            return QStringLiteral("システムエラーが発生しました（エラー番号 %1）。").arg(error);
    }
}

}  // namespace ruleweave
