/*
 * Builds the dialog over either a view with a scene coordinate or a task set, with the same notice
 * and Close button.
 */
#include "gui/panels/SplitByStationDialog.h"

#include "gui/graphics/GraphicalView.h"
#include "gui/panels/StandInDialog.h"
#include "utils/Exception.h"

namespace mw::gui {

SplitByStationDialog::SplitByStationDialog(GraphicalView& view, const double& coordinate)
    : DialogBase<QDialog>(tr("Split Tasks by Station"), &view), m_view(&view), m_coordinate(coordinate)
{
    AddStandInContent(*this);
}

SplitByStationDialog::SplitByStationDialog(const domain::TaskSet& tasks, QWidget* parent)
    : DialogBase<QDialog>(tr("Split Tasks by Station"), parent), m_tasks(tasks)
{
    AddStandInContent(*this);
}

GraphicalView& SplitByStationDialog::GetView() const
{
    // The view is null in a dialog made over tasks, so the dereference depends on this check.
    MW_ASSERT_TEXT(m_view != nullptr);
    return *m_view;
}

}  // namespace mw::gui
