#include "gui/panels/locations/LocationPolygonWidget.h"

#include "gui/panels/StandInDialog.h"

namespace mw::gui {

LocationPolygonWidget::LocationPolygonWidget(domain::Location&, QWidget* parent) : QWidget(parent)
{
    AddStandInPageContent(*this);
}

}  // namespace mw::gui
