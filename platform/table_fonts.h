#pragma once

#include <QString>
#include <QStringList>

namespace ruleweave {

// The width code page 932 gives `c` in half-width cells: 1 or 2 bytes, or 0
// for a character it cannot hold.
int shiftJisCells(char16_t c);

// How a family's own glyphs draw the characters of code page 932.
struct TableFontCheck {
    // Half-width letters of one advance and full-width kana of two, with the
    // family's own glyphs for them (not a fallback's).
    bool monospacedJapanese = false;
    // The characters it has a glyph for that it draws at another width than
    // their bytes (IPAGothic's ¥, drawn full-width).
    int misdrawn = 0;
};
TableFontCheck checkTableFont(const QString& family);

// The installed monospaced Japanese families, those that draw the fewest
// characters at a wrong width first (then as the best-known come), found once.
// Every family with Japanese glyphs is looked at: some 2 ms a family.
const QStringList& tableFaces();
// The same of the best-known families alone (Noto Sans Mono CJK JP,
// IPAGothic, VL Gothic ...), quick enough for the start.
const QStringList& bestKnownTableFaces();

}  // namespace ruleweave
