#pragma once

// Carries fixed names (see "Naming style" in docs/architecture.md):
// InfoPageUrl, HomeUrl.

#include <QString>

class QUrl;

namespace ruleweave {

// The information page: with a host set at build time, the maker's page over
// https; with none (the default), the program's own page, built in.
QString InfoPageUrl();

// The program's own page: its address, and its text in the colours of the
// application's palette, light or dark.
QString builtInPageUrl();
QString builtInPageHtml();
bool isBuiltInPage(const QUrl& url);

// Points the pane at another page, as tests do with a server of their own;
// an empty url goes back to the page the program was built with.
void setInfoPageUrl(const QString& url);

// Program-wide: the page the home button goes to. Empty until the main
// window is first activated; each activation stores InfoPageUrl() in it.
extern QString HomeUrl;

}  // namespace ruleweave
