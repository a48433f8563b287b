#include "gui/shell/standins/Help.h"

namespace mw::gui {

bool IsShowBoundingBoxes()
{
    return false;
}

}  // namespace mw::gui
