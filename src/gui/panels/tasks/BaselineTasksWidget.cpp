#include "gui/panels/tasks/BaselineTasksWidget.h"

#include "gui/panels/StandInDialog.h"

namespace mw::gui {

BaselineTasksWidget::BaselineTasksWidget(domain::Baseline&, QWidget* parent) : QWidget(parent)
{
    AddStandInPageContent(*this);
}

}  // namespace mw::gui
