#include "gui/panels/hauls/HaulResourceRoadClassWidget.h"

#include "gui/panels/StandInDialog.h"

namespace mw::gui {

HaulResourceRoadClassWidget::HaulResourceRoadClassWidget(domain::HaulResource&, QWidget* parent) : QWidget(parent)
{
    AddStandInPageContent(*this);
}

}  // namespace mw::gui
