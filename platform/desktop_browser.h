#pragma once

#include <QUrl>

#include <functional>

class QObject;

namespace ruleweave {

// Opens `url` in the desktop's browser, as xdg-open chooses it, or, where
// there is no xdg-open, as Qt finds one. `failed` runs when none could be
// opened: no opener was found or started, or the opener ended reporting a
// failure (no browser installed), which may be a while later. The opener
// belongs to `owner`.
void openInDesktopBrowser(const QUrl& url, QObject* owner, const std::function<void()>& failed);

}  // namespace ruleweave
