#include "gui/panels/materials/UnitsWidget.h"

#include "gui/panels/StandInDialog.h"

namespace mw::gui {

UnitsWidget::UnitsWidget(domain::Material&, QWidget* parent) : QWidget(parent)
{
    AddStandInPageContent(*this);
}

}  // namespace mw::gui
