/*
 * Rotates the weekday numbers 0 to 6 to start at the project's first day.
 */
#include "gui/panels/calendars/WeekDayOrder.h"

#include "domain/project/Project.h"
#include "gui/foundation/Global.h"

namespace mw::gui {

std::array<date::WeekDay, 7> GetWeekDayOrder()
{
    const domain::Project* project = GetProject();
    const int first = project != nullptr ? project->firstDayOfWeek() : date::SUN;
    std::array<date::WeekDay, 7> days{};
    for (int k = 0; k < 7; ++k) {
        // With first = 1 the result is 1, 2, 3, 4, 5, 6, 0.
        days[static_cast<std::size_t>(k)] = static_cast<date::WeekDay>((k + first) % 7);
    }
    return days;
}

}  // namespace mw::gui
