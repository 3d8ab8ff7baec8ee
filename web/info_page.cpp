#include "info_page.h"

#include <QApplication>
#include <QFile>
#include <QPalette>
#include <QUrl>

namespace ruleweave {

QString HomeUrl;

namespace {

QString overridingUrl;

const QString kBuiltInPage = QStringLiteral("qrc:/ruleweave/info_page.html");
const QString kBuiltInPageFile = QStringLiteral(":/ruleweave/info_page.html");

// The page's colours, written %name% in its text.
const struct {
    const char* name;
    QPalette::ColorRole role;
} kPageColours[] = {
    {"window", QPalette::Window}, {"text", QPalette::WindowText}, {"base", QPalette::Base},
    {"basetext", QPalette::Text}, {"link", QPalette::Link},       {"mid", QPalette::Mid},
};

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

QString builtInPageUrl() {
    return kBuiltInPage;
}

// The page follows the window's light or dark colours.
QString builtInPageHtml() {
    QFile file(kBuiltInPageFile);
    file.open(QIODevice::ReadOnly);
    QString page = QString::fromUtf8(file.readAll());
    const QPalette palette = QApplication::palette();
    for (const auto& colour : kPageColours) {
        page.replace(QLatin1Char('%') + QLatin1String(colour.name) + QLatin1Char('%'),
                     palette.color(QPalette::Active, colour.role).name());
    }
    return page;
}

bool isBuiltInPage(const QUrl& url) {
    return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment) == QUrl(kBuiltInPage);
}

void setInfoPageUrl(const QString& url) {
    overridingUrl = url;
}

}  // namespace ruleweave
