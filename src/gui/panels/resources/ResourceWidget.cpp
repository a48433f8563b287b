#include "gui/panels/resources/ResourceWidget.h"

#include "gui/panels/StandInDialog.h"

namespace mw::gui {

ResourceWidget::ResourceWidget(domain::Resource&, QWidget* parent) : QWidget(parent)
{
    AddStandInPageContent(*this);
}

}  // namespace mw::gui
