#include "desktop_browser.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>

namespace ruleweave {

void openInDesktopBrowser(const QUrl& url, QObject* owner, const std::function<void()>& failed) {
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        if (!QDesktopServices::openUrl(url)) {
            failed();
        }
        return;
    }
    // Qt starts xdg-open detached and never learns how it ended: run here,
    // its exit status tells whether a browser took the address. Ending this
    // process ends only the opener, never a browser it started.
    auto* process = new QProcess(owner);
    process->setProgram(opener);
    process->setArguments({url.toString(QUrl::FullyEncoded)});
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, owner,
                     [process, failed](int code, QProcess::ExitStatus status) {
                         process->deleteLater();
                         if (status != QProcess::NormalExit || code != 0) {
                             failed();
                         }
                     });
    QObject::connect(process, &QProcess::errorOccurred, owner,
                     [process, failed](QProcess::ProcessError error) {
                         if (error == QProcess::FailedToStart) {
                             process->deleteLater();
                             failed();
                         }
                     });
    process->start();
}

}  // namespace ruleweave
