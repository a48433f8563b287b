#include "gui/panels/locations/LocationLayoutWidget.h"

#include "gui/panels/StandInDialog.h"

namespace mw::gui {

LocationLayoutWidget::LocationLayoutWidget(presentation::LocationLayout&, QWidget* parent) : QWidget(parent)
{
    AddStandInPageContent(*this);
}

}  // namespace mw::gui
