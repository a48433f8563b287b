#include "gui/panels/locations/LocationCenterlineWidget.h"

#include "gui/panels/StandInDialog.h"

namespace mw::gui {

LocationCenterlineWidget::LocationCenterlineWidget(domain::Location&, QWidget* parent) : QWidget(parent)
{
    AddStandInPageContent(*this);
}

}  // namespace mw::gui
