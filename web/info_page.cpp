#include "info_page.h"

#include <QApplication>
#include <QPalette>
#include <QUrl>
#include <QUrlQuery>

namespace ruleweave {

QString HomeUrl;

namespace {

QString overridingUrl;

const QString kBuiltInPage = QStringLiteral("qrc:/ruleweave/info_page.html");

QString hexColour(const QPalette& palette, QPalette::ColorRole role) {
    return palette.color(QPalette::Active, role).name().mid(1);
}

}  // namespace

QString InfoPageUrl() {
    if (!overridingUrl.isEmpty()) {
        return overridingUrl;
    }
    const QString host = QStringLiteral(RULEWEAVE_INFO_HOST);
    if (host.isEmpty()) {
        return builtInPageUrl();
    }
    // The page used to be fetched over plain http; https is its safe form.
    return QStringLiteral("https://") + host + QStringLiteral("/works/ruleweave/ruleweave000.htm");
}

// The page follows the window's light or dark colours, which it reads from
// its address.
QString builtInPageUrl() {
    const QPalette palette = QApplication::palette();
    QUrlQuery colours;
    colours.addQueryItem(QStringLiteral("window"), hexColour(palette, QPalette::Window));
    colours.addQueryItem(QStringLiteral("text"), hexColour(palette, QPalette::WindowText));
    colours.addQueryItem(QStringLiteral("base"), hexColour(palette, QPalette::Base));
    colours.addQueryItem(QStringLiteral("basetext"), hexColour(palette, QPalette::Text));
    colours.addQueryItem(QStringLiteral("link"), hexColour(palette, QPalette::Link));
    colours.addQueryItem(QStringLiteral("mid"), hexColour(palette, QPalette::Mid));
    QUrl url(kBuiltInPage);
    url.setQuery(colours);
    return url.toString();
}

bool isBuiltInPage(const QUrl& url) {
    return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment) == QUrl(kBuiltInPage);
}

void setInfoPageUrl(const QString& url) {
    overridingUrl = url;
}

}  // namespace ruleweave
