// The settings file: read while the main window is created, written when it is destroyed.
#include "ui/U_ruleweave.h"

namespace ruleweave {

// TODO(settings): read the ten keys.
void TF_Main::readSettings() {}

// TODO(settings): write the ten keys.
void TF_Main::FormDestroy() {}

}  // namespace ruleweave
