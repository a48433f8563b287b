#include "gui/panels/locations/PolygonPointsWidget.h"

#include "gui/panels/StandInDialog.h"

namespace mw::gui {

PolygonPointsWidget::PolygonPointsWidget(presentation::Polygon&, QWidget* parent) : QWidget(parent)
{
    AddStandInPageContent(*this);
}

}  // namespace mw::gui
