#include "gui/panels/settings/ObjectGridViewColumnsWidget.h"

#include "gui/panels/StandInDialog.h"

namespace mw::gui {

ObjectGridViewColumnsWidget::ObjectGridViewColumnsWidget(presentation::ObjectGridViewSettings&,
                                                         const serialization::ClassIdType&, QWidget* parent)
    : QWidget(parent)
{
    AddStandInPageContent(*this);
}

}  // namespace mw::gui
