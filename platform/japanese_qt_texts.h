#pragma once

class QCoreApplication;

namespace ruleweave {

// The program speaks Japanese whatever the user's locale, and so must Qt's
// own dialogs, buttons and menus: Qt's Japanese translations, also for the
// texts Qt 6 asks for under a name the Japanese catalogue does not know yet,
// and Japanese as the default locale for numbers, dates, sizes and the names
// of file types.
void useJapaneseQtTexts(QCoreApplication& application);

}  // namespace ruleweave
