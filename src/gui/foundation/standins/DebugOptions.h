#pragma once

namespace mw::gui {

/// Stand-in until the debug menu lands: whether "Show bounding boxes" is checked.
bool IsShowBoundingBoxes();

}  // namespace mw::gui
