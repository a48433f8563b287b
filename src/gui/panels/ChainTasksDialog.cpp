/*
 * Picks the tasks out of a mixed selection by dynamic cast, so other objects drop out, and holds
 * them with the view for callers.
 */
#include "gui/panels/ChainTasksDialog.h"

#include "domain/tasks/Task.h"
#include "gui/panels/StandInDialog.h"

namespace mw::gui {

ChainTasksDialog::ChainTasksDialog(const ObjectSet& selection, QWidget* parent, View* view)
    : DialogBase<QDialog>(tr("Chain Tasks"), parent), m_view(view)
{
    for (domain::Object* object : selection) {
        if (auto* task = dynamic_cast<domain::Task*>(object)) {
            m_tasks.insert(task);
        }
    }
    AddStandInContent(*this);
}

}  // namespace mw::gui
