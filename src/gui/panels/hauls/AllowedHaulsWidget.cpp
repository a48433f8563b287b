#include "gui/panels/hauls/AllowedHaulsWidget.h"

#include "gui/panels/StandInDialog.h"

namespace mw::gui {

AllowedHaulsWidget::AllowedHaulsWidget(domain::Task&, QWidget* parent) : QWidget(parent)
{
    AddStandInPageContent(*this);
}

}  // namespace mw::gui
