#include "gui/panels/calendars/CalendarGeneratorsWidget.h"

#include "gui/panels/StandInDialog.h"

namespace mw::gui {

CalendarGeneratorsWidget::CalendarGeneratorsWidget(domain::Calendar&, QWidget* parent) : QWidget(parent)
{
    AddStandInPageContent(*this);
}

}  // namespace mw::gui
