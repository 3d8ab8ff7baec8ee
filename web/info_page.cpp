#include "info_page.h"

namespace ruleweave {

QString HomeUrl;

namespace {

QString overridingUrl;

}  // namespace

QString InfoPageUrl() {
    if (!overridingUrl.isEmpty()) {
        return overridingUrl;
    }
    // The page used to be fetched over plain http; https is its safe form.
    return QStringLiteral("https://" RULEWEAVE_INFO_HOST "/works/ruleweave/ruleweave000.htm");
}

void setInfoPageUrl(const QString& url) {
    overridingUrl = url;
}

}  // namespace ruleweave
