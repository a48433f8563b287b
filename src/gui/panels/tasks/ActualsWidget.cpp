#include "gui/panels/tasks/ActualsWidget.h"

#include "gui/panels/StandInDialog.h"

namespace mw::gui {

ActualsWidget::ActualsWidget(domain::Task&, QWidget* parent) : QWidget(parent)
{
    AddStandInPageContent(*this);
}

}  // namespace mw::gui
