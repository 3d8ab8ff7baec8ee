#pragma once

// The program's fixed message texts, in UTF-8. The caller shows a parser
// text right after FileName, and a file text alone.
namespace ruleweave::messages {

inline constexpr const char* kTooManyRecords =
    "\n\nこのファイルは処理できません。\nレコード行数がオーバーしました。";
inline constexpr const char* kTooManyColumns =
    "\n\nこのファイルは処理できません。\nカラム数がオーバーしました。";
inline constexpr const char* kCannotProcess = "\n\nこのファイルは処理できません。";

inline constexpr const char* kNoSuchFile = "指定されたファイルまたはディレクトリがない";
inline constexpr const char* kTooManyOpenFiles = "オープンファイルが多すぎる";
inline constexpr const char* kAccessDenied = "アクセスは許可されていない";
inline constexpr const char* kInvalidAccessCode = "アクセスコードが正しくない";
inline constexpr const char* kSymbolicLinkLoop = "シンボリックリンクの階層が多すぎる";

inline constexpr const char* kNoClipboardText = "クリップボードにテキストデータがありません。";

}  // namespace ruleweave::messages
