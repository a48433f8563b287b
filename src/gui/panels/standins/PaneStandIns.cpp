#include "gui/panels/StandInDialog.h"
#include "gui/panels/standins/QuantityWidget.h"
#include "gui/panels/standins/ReportWidget.h"

namespace mw::gui {

QuantityWidget::QuantityWidget(domain::Task*, bool, QWidget* parent) : SelectionPane(parent)
{
    AddStandInPageContent(*this);
}

ReportWidget::ReportWidget(QWidget* parent, bool) : QWidget(parent)
{
    AddStandInPageContent(*this);
}

}  // namespace mw::gui
