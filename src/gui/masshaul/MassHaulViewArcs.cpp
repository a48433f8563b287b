// The haul arcs of the mass-haul view.

#include "gui/masshaul/MassHaulView.h"

namespace mw::gui {

void MassHaulView::AddHauls(QGraphicsScene&) {}

}  // namespace mw::gui
