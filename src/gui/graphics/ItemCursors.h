#pragma once

#include <QCursor>

namespace mw::gui {

/// The cursor of drawing a new dependency from a task item (hot spot 7, 3); drawn when the
/// program's cursor image is not among the resources.
QCursor MakeDependencyCursor();
/// The cursor over a movable label (hot spot 10, 10); drawn likewise when its image is missing.
QCursor MakeMoveTextCursor();

}  // namespace mw::gui
