#include "gui/panels/settings/ResourceSelectionWidget.h"

#include "gui/panels/StandInDialog.h"

namespace mw::gui {

ResourceSelectionWidget::ResourceSelectionWidget(presentation::ResourceGraphViewSettings&,
                                                 QWidget* parent)
    : QWidget(parent)
{
    AddStandInPageContent(*this);
}

}  // namespace mw::gui
