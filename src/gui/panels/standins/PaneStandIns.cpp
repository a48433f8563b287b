#include "gui/panels/StandInDialog.h"
#include "gui/panels/standins/ReportWidget.h"

namespace mw::gui {

ReportWidget::ReportWidget(QWidget* parent, bool) : QWidget(parent)
{
    AddStandInPageContent(*this);
}

}  // namespace mw::gui
