#include "gui/panels/hauls/HaulResourceCapacityWidget.h"

#include "gui/panels/StandInDialog.h"

namespace mw::gui {

HaulResourceCapacityWidget::HaulResourceCapacityWidget(domain::HaulResource*, QWidget* parent) : QWidget(parent)
{
    AddStandInPageContent(*this);
}

}  // namespace mw::gui
