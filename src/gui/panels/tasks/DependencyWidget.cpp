#include "gui/panels/tasks/DependencyWidget.h"

#include "gui/panels/StandInDialog.h"

namespace mw::gui {

DependencyWidget::DependencyWidget(domain::Task&, bool, QWidget* parent) : QWidget(parent)
{
    AddStandInPageContent(*this);
}

}  // namespace mw::gui
