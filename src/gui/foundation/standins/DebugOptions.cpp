/*
 * Answers the bounding-box query with a constant false, reading no state.
 */
#include "gui/foundation/standins/DebugOptions.h"

namespace mw::gui {

bool IsShowBoundingBoxes()
{
    return false;
}

}  // namespace mw::gui
