#include "gui/shell/standins/Migration.h"

namespace mw::gui {

void MigrateLegacyData()
{
}

}  // namespace mw::gui
