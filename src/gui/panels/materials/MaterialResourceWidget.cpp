#include "gui/panels/materials/MaterialResourceWidget.h"

#include "gui/panels/StandInDialog.h"

namespace mw::gui {

MaterialResourceWidget::MaterialResourceWidget(domain::Material&, QWidget* parent) : QWidget(parent)
{
    AddStandInPageContent(*this);
}

}  // namespace mw::gui
