#include "gui/widgets/DurationEdit.h"

#include "gui/foundation/ValueText.h"

namespace mw::gui {

DurationEdit::DurationEdit(QWidget* parent) : QLineEdit(parent) {}

void DurationEdit::SetDuration(const date::TimeDuration& duration)
{
    setText(ToString(duration, m_calendar));
}

date::TimeDuration DurationEdit::GetDuration() const
{
    return ToDuration(text(), m_calendar);
}

}  // namespace mw::gui
