#include "gui/panels/standins/StandInPages.h"

#include "gui/panels/StandInDialog.h"

namespace mw::gui {

MassCurveWidget::MassCurveWidget(presentation::MassCurve&, QWidget* parent) : QWidget(parent)
{
    AddStandInPageContent(*this);
}

ChartMaterialsWidget::ChartMaterialsWidget(presentation::Chart&, QWidget* parent) : QWidget(parent)
{
    AddStandInPageContent(*this);
}

ChartLocationsWidget::ChartLocationsWidget(presentation::Chart&, QWidget* parent) : QWidget(parent)
{
    AddStandInPageContent(*this);
}

ResourceLevelingWidget::ResourceLevelingWidget(QWidget* parent) : QWidget(parent)
{
    AddStandInPageContent(*this);
}

}  // namespace mw::gui
