#include "gui/panels/resources/ResourceUnitsWidget.h"

#include "gui/panels/StandInDialog.h"

namespace mw::gui {

ResourceUnitsWidget::ResourceUnitsWidget(domain::HasResourceUnits&, QWidget* parent) : QWidget(parent)
{
    AddStandInPageContent(*this);
}

}  // namespace mw::gui
