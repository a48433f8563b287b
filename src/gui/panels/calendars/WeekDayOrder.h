#pragma once

#include <array>

#include "date/DateTypes.h"

namespace mw::gui {

/// The seven weekdays in week order from the current project's first day of the week (Sunday
/// without a project).
std::array<date::WeekDay, 7> GetWeekDayOrder();

}  // namespace mw::gui
