#include "gui/views/ViewDialogs.h"

#include <algorithm>

#include "domain/project/Project.h"
#include "domain/tasks/Task.h"

namespace mw::gui {

std::vector<const domain::Task*> FindLosingSumTasks(const std::vector<const domain::Task*>& tasks)
{
    std::vector<const domain::Task*> losing;
    for (const domain::Task* task : tasks) {
        if (task == nullptr || task->IsSumTask() || std::find(losing.begin(), losing.end(), task) != losing.end()) {
            continue;
        }
        // A sum task keeps its quantity for when it has no child task again; its material and
        // its hauls are gone for good.
        if (task->GetMaterial() != task->GetProject().nullMaterial() || !task->incomingHauls.Get().empty() ||
            !task->GetOutgoingHauls().empty()) {
            losing.push_back(task);
        }
    }
    return losing;
}

bool ConfirmNewSumTasks(const std::vector<const domain::Task*>& tasks, const QString& title, QWidget* parent)
{
    const std::vector<const domain::Task*> losing = FindLosingSumTasks(tasks);
    if (losing.empty()) {
        return true;
    }
    const auto& confirm = GetViewDialogs().confirmSumTasks;
    return confirm && confirm(losing, title, parent);
}

}  // namespace mw::gui
