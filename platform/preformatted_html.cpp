#include "preformatted_html.h"

#include <QFont>
#include <QStringList>

namespace ruleweave {

namespace {

// Faces in which a full-width character is exactly two half-widths, as on
// the reader's system: Windows, then Linux.
const QStringList kMonospacedCjkFaces = {
    QStringLiteral("ＭＳ ゴシック"),
    QStringLiteral("MS Gothic"),
    QStringLiteral("IPAGothic"),
    QStringLiteral("Noto Sans Mono CJK JP"),
};

// A CSS string in single quotes.
QString cssString(QString text) {
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

}  // namespace

QString cssFontFamilies(const QFont& font) {
    QStringList faces{font.family()};
    for (const QString& face : kMonospacedCjkFaces) {
        if (!faces.contains(face)) {
            faces.append(face);
        }
    }
    QStringList families;
    for (const QString& face : faces) {
        families.append(cssString(face));
    }
    families.append(QStringLiteral("monospace"));
    return families.join(QLatin1String(", "));
}

QString cssFontSize(const QFont& font) {
    if (font.pointSizeF() > 0) {
        return QString::number(font.pointSizeF()) + QLatin1String("pt");
    }
    return QString::number(font.pixelSize()) + QLatin1String("px");
}

QString preformattedBlock(const QString& text, const QFont& font) {
    const QString style = QStringLiteral("white-space: pre; font-family: %1; font-size: %2")
                              .arg(cssFontFamilies(font), cssFontSize(font));
    // A line break right after <pre> is dropped by HTML parsers: this one
    // keeps a text's own first line break, where it starts with one.
    return QStringLiteral("<pre style=\"%1\">\n%2</pre>")
        .arg(style.toHtmlEscaped(), text.toHtmlEscaped());
}

QString htmlDocument(const QString& body) {
    return QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body>%1</body></html>")
        .arg(body);
}

QString preformattedHtml(const QString& text, const QFont& font) {
    return htmlDocument(preformattedBlock(text, font));
}

}  // namespace ruleweave
