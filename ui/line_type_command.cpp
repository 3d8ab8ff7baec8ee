// The Settings menu's line-type and font items.
#include "ui/U_ruleweave.h"

namespace ruleweave {

// TODO(line type dialog)
void TF_Main::T1Click() {}

// TODO(font dialog)
void TF_Main::F1Click() {}

}  // namespace ruleweave
