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

QString fontFamilies(const QFont& font) {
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

QString fontSize(const QFont& font) {
    if (font.pointSizeF() > 0) {
        return QString::number(font.pointSizeF()) + QLatin1String("pt");
    }
    return QString::number(font.pixelSize()) + QLatin1String("px");
}

}  // namespace

QString preformattedHtml(const QString& text, const QFont& font) {
    const QString style = QStringLiteral("white-space: pre; font-family: %1; font-size: %2")
                              .arg(fontFamilies(font), fontSize(font));
    // A line break right after <pre> is dropped by HTML parsers: this one
    // keeps a text's own first line break, where it starts with one.
    return QStringLiteral(
               "<html><head><meta charset=\"utf-8\"></head><body>"
               "<pre style=\"%1\">\n%2</pre></body></html>")
        .arg(style.toHtmlEscaped(), text.toHtmlEscaped());
}

}  // namespace ruleweave
