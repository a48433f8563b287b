#include "gui/panels/materials/MaterialWidget.h"

#include "gui/panels/StandInDialog.h"

namespace mw::gui {

MaterialWidget::MaterialWidget(domain::Material&, QWidget* parent) : QWidget(parent)
{
    AddStandInPageContent(*this);
}

}  // namespace mw::gui
