// The web pane's handlers of the main window: the information page, the
// toolbar's back, forward, reload and home, the refresh timer and the
// pane's height rules.
#include "platform/desktop_browser.h"
#include "platform/image_list.h"
#include "platform/memo.h"
#include "platform/message_box.h"
#include "platform/timer.h"
#include "ui/U_ruleweave.h"
#include "web/browser_control.h"
#include "web/info_page.h"

namespace ruleweave {

namespace {

// Where a pane dragged too low stands until the snap-back timer fires.
constexpr int kDraggedTooLowHeight = 89;
// Help enlarges the pane only while the text area is at least this high,
// and leaves the text area this high.
constexpr int kEnlargeFromTextHeight = 50;
constexpr int kTextHeightLeft = 30;

// Pictures of ImageList1.
constexpr int kBackPicture = 0;
constexpr int kBackGreyedPicture = 1;
constexpr int kForwardPicture = 2;
constexpr int kForwardGreyedPicture = 3;

// Interval first, running state second: setting what the timer already has
// changes nothing, so a countdown in progress goes on.
void stopRefresh(Timer& timer) {
    timer.setInterval(0);
    timer.setEnabled(false);
}

void armRefresh(Timer& timer) {
    timer.setInterval(TF_Main::kRefreshInterval);
    timer.setEnabled(true);
}

}  // namespace

// Every activation shows the information page again, wherever the user went.
void TF_Main::FormActivate() {
    HomeUrl = InfoPageUrl();
    CppWebBrowser1->Navigate(HomeUrl);
}

void TF_Main::ToolButton1Click() {
    CppWebBrowser1->GoBack();
}

void TF_Main::ToolButton2Click() {
    CppWebBrowser1->GoForward();
}

void TF_Main::ToolButton3Click() {
    CppWebBrowser1->Refresh();
}

void TF_Main::ToolButton4Click() {
    CppWebBrowser1->Navigate(HomeUrl);
}

void TF_Main::Timer1Timer() {
    CppWebBrowser1->Refresh();
}

// No reload during a download, nor while the user is in the pane.
void TF_Main::CppWebBrowser1DownloadBegin() {
    stopRefresh(*Timer1);
}

void TF_Main::CppWebBrowser1DownloadComplete() {
    armRefresh(*Timer1);
}

void TF_Main::CppWebBrowser1Enter() {
    stopRefresh(*Timer1);
}

void TF_Main::CppWebBrowser1Exit() {
    armRefresh(*Timer1);
}

// Only the pictures tell; the buttons stay clickable.
void TF_Main::CppWebBrowser1CommandStateChange(int Command, bool Enable) {
    if (Command == BrowserControl::kBack) {
        ToolButton1->setImageIndex(Enable ? kBackPicture : kBackGreyedPicture);
    } else if (Command == BrowserControl::kForward) {
        ToolButton2->setImageIndex(Enable ? kForwardPicture : kForwardGreyedPicture);
    }
}

// A pane dragged too low stands at 89 at once and at 90 once Timer2 fires.
void TF_Main::Splitter1Moved() {
    if (paneHeight() < TF_Main::kNormalPaneHeight) {
        setPaneHeight(kDraggedTooLowHeight);
        Timer2->setEnabled(true);
    }
}

void TF_Main::Timer2Timer() {
    Timer2->setEnabled(false);
    setPaneHeight(TF_Main::kNormalPaneHeight);
}

// A link to the web opens in the desktop's browser; where none opens, the
// address is shown, to be opened by hand.
void TF_Main::CppWebBrowser1ExternalLink(const QUrl& url) {
    const QString address = url.toDisplayString();
    openInDesktopBrowser(url, this, [this, address] {
        MessageBox::show(this,
                         QStringLiteral("ブラウザーを開けませんでした。\n"
                                        "次のアドレスをブラウザーで開いてください。\n\n%1")
                             .arg(address),
                         MessageBox::Buttons::Ok, MessageBox::Icon::Warning);
    });
}

// Help hands nearly all of the text area to the pane, and the next use,
// finding the text area small, gives the pane its normal height back, with
// the top of the page, its summary, in view again.
void TF_Main::H1Click() {
    const int textHeight = Memo1->height();
    if (textHeight >= kEnlargeFromTextHeight) {
        setPaneHeight(paneHeight() + textHeight - kTextHeightLeft);
    } else {
        setPaneHeight(TF_Main::kNormalPaneHeight);
        CppWebBrowser1->scrollToTop();
    }
}

}  // namespace ruleweave
