// The web pane's handlers of the main window.
#include "ui/U_ruleweave.h"

namespace ruleweave {

// TODO(web pane): every handler below.
void TF_Main::FormActivate() {}
void TF_Main::ToolButton1Click() {}
void TF_Main::ToolButton2Click() {}
void TF_Main::ToolButton3Click() {}
void TF_Main::ToolButton4Click() {}
void TF_Main::Timer1Timer() {}
void TF_Main::CppWebBrowser1DownloadBegin() {}
void TF_Main::CppWebBrowser1DownloadComplete() {}
void TF_Main::CppWebBrowser1Enter() {}
void TF_Main::CppWebBrowser1Exit() {}
void TF_Main::CppWebBrowser1CommandStateChange(int, bool) {}
void TF_Main::Splitter1Moved() {}
void TF_Main::Timer2Timer() {}
void TF_Main::H1Click() {}

}  // namespace ruleweave
