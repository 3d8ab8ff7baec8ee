#include "table_fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QRawFont>

#include <algorithm>
#include <string>

#include "core/cp932.h"

namespace ruleweave {

namespace {

// Tried first where two families draw equally well.
const char* const kBestKnown[] = {"Noto Sans Mono CJK JP", "IPAGothic", "VL Gothic", "TakaoGothic",
                                  "Source Han Code JP"};

// The size the advances are compared at: large and unhinted, so they are
// the design's own.
constexpr int kCheckPixels = 120;

struct Probe {
    QString characters;
    QList<int> cells;
};

// The name Qt lists an installed `family` under, or nothing where it is not
// installed. Fontconfig names a family in the locale's language
// ("IPAゴシック" under ja_JP), and Qt knows its other names only once a font
// of it has been resolved: so resolve first, then ask.
QString installedName(const QString& family) {
    const QString resolved = QFontInfo(QFont(family)).family();
    return QFontDatabase::hasFamily(family) ? resolved : QString();
}

// Every character of code page 932 but the kanji, whose width no Japanese
// font gets wrong, and the user-defined area, which no font has; the forms
// that share bytes with one of them (¥, −, 〜 ...) besides.
const Probe& probe() {
    static const Probe probe = [] {
        Probe made;
        const auto add = [&made](const std::string& cp932) {
            const QString text = QString::fromStdString(cp932ToUtf8(cp932));
            if (text.size() == 1 && text[0] != QChar(0xFFFD)) {
                made.characters += text;
                made.cells.append(static_cast<int>(cp932.size()));
            }
        };
        for (int byte = 0x20; byte <= 0xDF; ++byte) {
            add(std::string(1, static_cast<char>(byte)));
        }
        for (const int lead : {0x81, 0x82, 0x83, 0x84, 0x87}) {
            for (int trail = 0x40; trail <= 0xFC; ++trail) {
                add({static_cast<char>(lead), static_cast<char>(trail)});
            }
        }
        for (const char16_t form : {u'\u00A5', u'\u203E', u'\u2212', u'\u301C', u'\u2016',
                                    u'\u00A2', u'\u00A3', u'\u00AC', u'\u2014'}) {
            const int cells = shiftJisCells(form);
            if (cells > 0) {
                made.characters += QChar(form);
                made.cells.append(cells);
            }
        }
        return made;
    }();
    return probe;
}

}  // namespace

int shiftJisCells(char16_t c) {
    if (c == 0 || QChar::isSurrogate(c)) {
        return 0;
    }
    const Cp932Text encoded = utf8ToCp932(QString(QChar(c)).toStdString());
    return encoded.firstUnencodable == std::string::npos ? static_cast<int>(encoded.bytes.size())
                                                         : 0;
}

TableFontCheck checkTableFont(const QString& family) {
    QFont font(family);
    font.setPixelSize(kCheckPixels);
    font.setHintingPreference(QFont::PreferNoHinting);
    TableFontCheck check;
    const QString name = installedName(family);
    // Without Japanese glyphs of its own, a family is given a fallback's.
    const QRawFont raw = QRawFont::fromFont(font, QFontDatabase::Japanese);
    if (name.isEmpty() || !raw.isValid() || raw.familyName() != name) {
        return check;
    }
    const auto advanceOf = [&raw](const QString& text) {
        const QList<quint32> glyphs = raw.glyphIndexesForString(text);
        return glyphs.value(0) == 0 ? 0.0 : raw.advancesForGlyphIndexes(glyphs).value(0).x();
    };
    const qreal cell = advanceOf(QStringLiteral("M"));
    const auto isCells = [cell](qreal advance, int cells) {
        return qAbs(advance - cells * cell) <= cell / 100;
    };
    check.monospacedJapanese = cell > 0 && isCells(advanceOf(QStringLiteral("i")), 1) &&
                               isCells(advanceOf(QStringLiteral("あ")), 2) &&
                               isCells(advanceOf(QStringLiteral("ア")), 2);
    if (!check.monospacedJapanese) {
        return check;
    }
    const Probe& characters = probe();
    const QList<quint32> glyphs = raw.glyphIndexesForString(characters.characters);
    const QList<QPointF> advances = raw.advancesForGlyphIndexes(glyphs);
    for (qsizetype i = 0; i < glyphs.size() && i < characters.cells.size(); ++i) {
        if (glyphs[i] != 0 && !isCells(advances[i].x(), characters.cells[i])) {
            ++check.misdrawn;
        }
    }
    return check;
}

namespace {

// The monospaced Japanese families among `families`, those that draw the
// fewest characters at a wrong width first, the order given otherwise.
QStringList ranked(const QStringList& families) {
    QList<std::pair<int, QString>> checked;
    for (const QString& family : families) {
        const TableFontCheck check = checkTableFont(family);
        if (check.monospacedJapanese) {
            checked.append({check.misdrawn, family});
        }
    }
    std::stable_sort(checked.begin(), checked.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList result;
    for (const auto& [misdrawn, family] : checked) {
        result.append(family);
    }
    return result;
}

// The installed best-known families, by the names Qt lists them under,
// which follow the locale.
QStringList bestKnown() {
    QStringList families;
    for (const char* known : kBestKnown) {
        const QString listed = installedName(QString::fromLatin1(known));
        if (!listed.isEmpty() && !families.contains(listed)) {
            families.append(listed);
        }
    }
    return families;
}

}  // namespace

const QStringList& bestKnownTableFaces() {
    static const QStringList faces = ranked(bestKnown());
    return faces;
}

const QStringList& tableFaces() {
    static const QStringList faces = [] {
        QStringList families = bestKnown();
        for (const QString& family : QFontDatabase::families(QFontDatabase::Japanese)) {
            if (!families.contains(family) && !QFontDatabase::isPrivateFamily(family)) {
                families.append(family);
            }
        }
        return ranked(families);
    }();
    return faces;
}

}  // namespace ruleweave
