#pragma once

namespace mw::gui {

/// Drawing diagnostics of the Debug tab: process-wide, off at start.
/// With bounding boxes on, the scene widget also outlines each selected item's bounds.
bool IsShowBoundingBoxes();
void SetShowBoundingBoxes(bool show);
/// With the tool tip on, graphical views show the pointer in view, scene and axis terms.
bool IsShowGraphicsDebugTooltip();
void SetShowGraphicsDebugTooltip(bool show);

}  // namespace mw::gui
