#include "gui/panels/StandInDialog.h"
#include "gui/panels/standins/HaulWidget.h"
#include "gui/panels/standins/QuantityWidget.h"

namespace mw::gui {

HaulWidget::HaulWidget(domain::Object*, bool, QWidget* parent) : SelectionPane(parent)
{
    AddStandInPageContent(*this);
}

QuantityWidget::QuantityWidget(domain::Task*, bool, QWidget* parent) : SelectionPane(parent)
{
    AddStandInPageContent(*this);
}

}  // namespace mw::gui
