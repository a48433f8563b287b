#pragma once

#include "gui/graphics/Axis.h"
#include "presentation/views/TimeLocationViewSettings.h"

namespace mw::domain {
class Task;
}

namespace mw::gui {

/// Stand-in: the time axis of the schedule views, with only what the task items call.
/// Its rows are not laid out yet, so the finest row is a day and the moving-task colours
/// are not drawn.
class CalendarAxis : public Axis {
public:
    /// The smallest interval among the three rows; Day when none is set.
    presentation::CalendarAxisInterval GetFinestInterval() const { return presentation::CalendarAxisInterval::Day; }
    /// Shows the task's float and deadline spans while it is dragged.
    void SetMovingTaskColors(const domain::Task&) {}
    void ClearMovingTaskColors() {}

protected:
    using Axis::Axis;
};

}  // namespace mw::gui
