#pragma once

#include <QString>

namespace ruleweave {

// The maker's information page: https, the host the program was built with,
// and the page's path.
QString InfoPageUrl();

// Points the pane at another page, as tests do with a server of their own;
// an empty url goes back to the built-in page.
void setInfoPageUrl(const QString& url);

// Program-wide: the page the home button goes to. Empty until the main
// window is first activated; each activation stores InfoPageUrl() in it.
extern QString HomeUrl;

}  // namespace ruleweave
