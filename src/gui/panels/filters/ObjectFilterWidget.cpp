#include "gui/panels/filters/ObjectFilterWidget.h"

#include "gui/panels/StandInDialog.h"

namespace mw::gui {

ObjectFilterWidget::ObjectFilterWidget(presentation::Filter&, const serialization::ClassIdType&,
                                       QWidget* parent)
    : QWidget(parent)
{
    AddStandInPageContent(*this);
}

}  // namespace mw::gui
