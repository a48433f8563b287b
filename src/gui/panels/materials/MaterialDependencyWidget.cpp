#include "gui/panels/materials/MaterialDependencyWidget.h"

#include "gui/panels/StandInDialog.h"

namespace mw::gui {

MaterialDependencyWidget::MaterialDependencyWidget(domain::Material&, bool, QWidget* parent) : QWidget(parent)
{
    AddStandInPageContent(*this);
}

}  // namespace mw::gui
