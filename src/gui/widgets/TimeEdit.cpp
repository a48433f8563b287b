/*
 * Converts a time of day to line-edit text and back; the text is the only state kept.
 */
#include "gui/widgets/TimeEdit.h"

#include "gui/foundation/ValueText.h"

namespace mw::gui {

TimeEdit::TimeEdit(QWidget* parent) : QLineEdit(parent) {}

void TimeEdit::SetTime(const date::TimeDuration& timeOfDay)
{
    setText(ToString(ToQTime(timeOfDay), QString()));
}

date::TimeDuration TimeEdit::GetTime() const
{
    return ToTimeOfDay(text());
}

}  // namespace mw::gui
