#include "gui/panels/StandInDialog.h"
#include "gui/panels/standins/HaulWidget.h"
#include "gui/panels/standins/ReportWidget.h"

namespace mw::gui {

HaulWidget::HaulWidget(domain::Object*, bool, QWidget* parent) : SelectionPane(parent)
{
    AddStandInPageContent(*this);
}

ReportWidget::ReportWidget(QWidget* parent, bool) : QWidget(parent)
{
    AddStandInPageContent(*this);
}

}  // namespace mw::gui
