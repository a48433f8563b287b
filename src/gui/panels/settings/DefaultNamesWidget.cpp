#include "gui/panels/settings/DefaultNamesWidget.h"

#include "gui/panels/StandInDialog.h"

namespace mw::gui {

DefaultNamesWidget::DefaultNamesWidget(domain::Project&, QWidget* parent) : QWidget(parent)
{
    AddStandInPageContent(*this);
}

}  // namespace mw::gui
