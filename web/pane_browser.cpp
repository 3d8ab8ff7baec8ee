/*
 * Tests the address the information page resolves to, so a url set through setInfoPageUrl() also
 * decides which viewer is made.
 */
#include "pane_browser.h"

#include <QUrl>

#include "web/deferred_browser.h"
#include "web/info_page.h"
#include "web/light_browser.h"

namespace ruleweave {

BrowserControl* makePaneBrowser(QWidget* parent) {
    if (isBuiltInPage(QUrl(InfoPageUrl()))) {
        return new LightBrowser(parent);
    }
    return new DeferredBrowser(parent);
}

}  // namespace ruleweave
