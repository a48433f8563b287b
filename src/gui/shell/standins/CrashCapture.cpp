#include "gui/shell/standins/CrashCapture.h"

namespace mw::gui {

void ShowPendingCrashReport() {}

}  // namespace mw::gui
