#include "gui/panels/filters/AdvancedFilterDialog.h"

#include "gui/panels/StandInDialog.h"

namespace mw::gui {

AdvancedFilterDialog::AdvancedFilterDialog(presentation::ObjectFilter& objectFilter,
                                           const serialization::ClassIdType& classId, QWidget* parent)
    : KernelDialogBase<QDialog>(tr("Advanced Filter"), parent), m_objectFilter(&objectFilter), m_classId(classId)
{
    AddStandInContent(*this);
}

}  // namespace mw::gui
