// The Settings menu's line-type item.
#include "ui/U_TypeSelect.h"
#include "ui/U_ruleweave.h"

namespace ruleweave {

void TF_Main::T1Click() {
    F_TypSelect->exec();
}

}  // namespace ruleweave
